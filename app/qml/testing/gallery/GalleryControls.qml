pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore
import Lumivore.Testing

// The choice controls, pills, chips, links, callouts, buttons, the AI card,
// the input frame and the searchable select in their states, with texts of
// the demo data. Not reachable from the application.
Rectangle {
    id: gallery
    objectName: "gallery-controls"
    required property GalleryControlsModel model
    readonly property var titles: model.titles
    readonly property var agents: model.agents
    readonly property var projects: model.projects
    // The open select needs the window its popup goes on.
    readonly property bool placed: Window.window !== null

    onPlacedChanged: if (placed) openSelect.toggle()

    width: 1280
    height: 1240
    color: Theme.bg_canvas

    component Heading: Text {
        Layout.topMargin: 6
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 600
        color: Theme.text
    }
    component Caption: Text {
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Theme.text_muted
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 10

        Text {
            text: Theme.dark ? "Controls · dark" : "Controls · light"
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: 600
            color: Theme.text
        }

        Heading { text: "Switches, check boxes, radio marks" }
        RowLayout {
            spacing: 16
            ToggleSwitch { objectName: "login"; on: true }
            ToggleSwitch { objectName: "menubar-tokens"; on: false }
            ToggleSwitch { objectName: "quota-read"; on: true; small: true }
            ToggleSwitch { objectName: "claude-renew"; on: false; small: true }
            ToggleSwitch { objectName: "auto-update"; on: true; disabled: true }
            ToggleSwitch { objectName: "include-switch"; on: false; disabled: true }
            Caption { text: "on · off · small on · small off · disabled" }
            Item { Layout.preferredWidth: 24 }
            TickBox { objectName: "ai-setup-daily"; checked: true }
            TickBox { objectName: "ob-include"; checked: false }
            TickBox { objectName: "quota-menubar"; checked: true; disabled: true }
            TickBox { checked: false; disabled: true }
            Caption { text: "checked · unchecked · disabled" }
            Item { Layout.preferredWidth: 24 }
            RadioDot { selected: true }
            RadioDot { selected: false }
        }

        Heading { text: "Segmented controls" }
        RowLayout {
            spacing: 16
            SegmentedControl {
                name: "tab"
                options: [{ value: 0, label: "对话", icon: "inbox" }, { value: 1, label: "上下文", icon: "chart-pie" }]
                selected: 0
            }
            SegmentedControl {
                name: "since"
                compact: true
                options: [{ value: 0, label: "全部时间" }, { value: 1, label: "30 天" }, { value: 2, label: "7 天" }]
                selected: 1
            }
            SegmentedControl {
                name: "span"
                compact: true
                options: [{ value: 0, label: "今天" }, { value: 1, label: "7 天" }]
                selected: 9
            }
            Caption { text: "no match ·" }
            SegmentedControl { name: "empty"; options: [] }
            Caption { text: "no options" }
        }

        Heading { text: "Pills, chips, links, icon labels" }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: 8
                delegate: Pill {
                    required property int index
                    tone: index === 7 ? 255 : index
                    text: index === 2 ? "AI" : index === 3 ? "会话之后有更新" : gallery.agents[index % gallery.agents.length]
                }
            }
            Chip { text: gallery.projects[0] }
            Chip { text: gallery.projects[1] }
            Chip {
                objectName: "chip-cut"
                maximumWidth: 140
                text: gallery.titles[0]
            }
            ChipButton { objectName: "child-session"; text: gallery.titles[1] }
            Link { objectName: "example-0"; text: gallery.titles[2]; font.pixelSize: 13 }
        }
        RowLayout {
            spacing: 24
            IconLabel {
                Layout.preferredWidth: 300
                icon: "triangle-alert"
                color: Theme.warning
                text: gallery.titles[3] + " · " + gallery.titles[4] + " · " + gallery.titles[5]
                font.pixelSize: 12
            }
            IconLabel {
                Layout.preferredWidth: 240
                // Qt 6.4's qmllint types neither Layout.alignment nor the Qt.Align values.
                Layout.alignment: Qt.AlignTop // qmllint disable property type
                icon: "circle-check"
                color: Theme.success
                text: gallery.projects[2]
                font.pixelSize: 12
            }
            InfoCallout {
                Layout.preferredWidth: 330
                // Qt 6.4's qmllint types neither Layout.alignment nor the Qt.Align values.
                Layout.alignment: Qt.AlignTop // qmllint disable property type
                text: "接下来 macOS 会询问是否允许读取「Claude Code-credentials」。请点「始终允许」，以后就不会再问。"
            }
            InfoCallout {
                Layout.preferredWidth: 300
                // Qt 6.4's qmllint types neither Layout.alignment nor the Qt.Align values.
                Layout.alignment: Qt.AlignTop // qmllint disable property type
                text: gallery.titles[0]
                Btn { kind: 1; small: true; label: "打开" }
            }
        }

        Heading { text: "Buttons" }
        GridLayout {
            columns: 9
            columnSpacing: 12
            rowSpacing: 8
            Repeater {
                model: [
                    { kind: 0, name: "primary" }, { kind: 1, name: "secondary" }, { kind: 2, name: "ghost" }
                ]
                delegate: Caption {
                    required property var modelData
                    Layout.row: modelData.kind
                    Layout.column: 0
                    text: modelData.name
                }
            }
            Repeater {
                model: 24
                delegate: Btn {
                    id: cell
                    required property int index
                    readonly property int column: index % 8
                    Layout.row: Math.floor(index / 8)
                    Layout.column: column + 1
                    objectName: "btn-" + index
                    kind: Math.floor(index / 8)
                    small: column === 0
                    large: column === 2
                    label: column === 6 ? "" : column === 5 ? "正在生成" : column === 4 ? "已复制" : "提问"
                    icon: column === 3 ? "icons/download.svg" : column === 6 ? "settings" : column === 7 ? "chevron-down" : ""
                    iconOnly: column === 7
                    tooltip: column === 6 ? "设置" : ""
                    spinner: column === 5
                    busy: column === 5
                    success: column === 4
                    selected: column === 7 && kind === 2
                    disabled: column === 1 && kind === 0
                }
            }
        }
        RowLayout {
            spacing: 12
            Btn { kind: 2; selected: true; icon: "star"; label: gallery.agents[0] }
            Btn { kind: 1; sprite: true; label: gallery.agents[1] }
            Btn { kind: 0; large: true; label: "提问"; objectName: "ask-go" }
            Btn { kind: 0; label: "开始"; objectName: "ai-setup-go" }
            Btn { kind: 2; label: "取消"; objectName: "ai-setup-cancel" }
            Btn { kind: 1 }
            Caption { text: "small · disabled · large · path icon · success · busy · icon · icon only; empty square" }
        }

        Heading { text: "AI result card" }
        RowLayout {
            spacing: 16
            ColumnLayout {
                Layout.preferredWidth: 600
                // Qt 6.4's qmllint types neither Layout.alignment nor the Qt.Align values.
                Layout.alignment: Qt.AlignTop // qmllint disable property type
                spacing: 12
                AiHeader {
                    Layout.fillWidth: true
                    baseId: "review"
                    title: "会话复盘"
                    detail: gallery.titles[0]
                    runningText: "正在生成 · " + gallery.agents[0]
                    expanded: 1
                    trailing: Btn { kind: 2; small: true; label: "取消" }
                }
                AiHeader {
                    Layout.fillWidth: true
                    baseId: "daily"
                    title: "日报"
                    detail: gallery.titles[1]
                    expanded: 0
                    stale: true
                }
                AiHeader {
                    Layout.fillWidth: true
                    baseId: "plain"
                    title: "周报"
                }
            }
            AiHeader {
                Layout.preferredWidth: 560
                // Qt 6.4's qmllint types neither Layout.alignment nor the Qt.Align values.
                Layout.alignment: Qt.AlignTop // qmllint disable property type
                baseId: "answer"
                title: "回答"
                preferredDetail: gallery.projects[0]
                detail: gallery.titles[2]
                stale: true
                trailing: Btn { kind: 2; small: true; icon: "copy"; iconOnly: true; label: "复制" }
                Text {
                    width: parent.width
                    text: gallery.titles.slice(0, 4).join("\n")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    lineHeight: 21
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text
                }
            }
        }

        Heading { text: "Input frames and the searchable select" }
        RowLayout {
            spacing: 16
            // Qt 6.4's qmllint types neither Layout.alignment nor the Qt.Align values.
            Layout.alignment: Qt.AlignTop // qmllint disable property type
            InputFrame {
                Layout.preferredWidth: 260
                Layout.preferredHeight: 34
                TextInput {
                    Layout.fillWidth: true
                    Layout.leftMargin: 10
                    text: gallery.titles[3]
                    font.pixelSize: 13
                    color: Theme.text
                    clip: true
                    autoScroll: false
                }
            }
            InputFrame {
                focused: true
                Layout.preferredWidth: 260
                Layout.preferredHeight: 34
                TextInput {
                    Layout.fillWidth: true
                    Layout.leftMargin: 10
                    text: gallery.titles[4]
                    font.pixelSize: 13
                    color: Theme.text
                    clip: true
                    autoScroll: false
                }
            }
            SearchableSelect {
                objectName: "model-select"
                items: gallery.projects
                // Qt 6.4's qmllint types neither Layout.alignment nor the Qt.Align values.
                Layout.alignment: Qt.AlignTop // qmllint disable property type
            }
            SearchableSelect {
                id: openSelect
                objectName: "project-select"
                // Qt 6.4's qmllint types neither Layout.alignment nor the Qt.Align values.
                Layout.alignment: Qt.AlignTop // qmllint disable property type
                items: gallery.agents
                marked: 0
                onOpenedChanged: if (opened) setSearch("c")
            }
        }
        Item { Layout.fillHeight: true }
    }
}
