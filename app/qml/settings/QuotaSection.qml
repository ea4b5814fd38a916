pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// "额度与菜单栏": the header with the live preview, the tokens switch, one
// row per quota source with its drag handle, and the hint. Dropping a
// dragged handle on a row moves the source there.
Rectangle {
    id: section
    required property SettingsView view

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 2
    radius: 8
    color: Theme.bg_raised
    border.width: 1
    border.color: Theme.border

    component Caption: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        color: Theme.text_muted
    }

    ColumnLayout {
        id: column
        x: 1
        y: 1
        width: parent.width - 2
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8
            Text {
                text: "额度与菜单栏"
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: 600
                color: Theme.text
            }
            Item {
                Layout.fillWidth: true
            }
            MenubarPreview {
                objectName: "settings-preview"
                model: section.view.preview
            }
        }

        SettingRow {
            label: "菜单栏显示今日 token"
            description: "关掉后菜单栏只剩水母和额度标签"
            ToggleSwitch {
                objectName: "menubar-tokens"
                on: section.view.menubarTokens
                onToggled: value => section.view.setMenubarTokens(value)
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: 26
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.divider
            }
            RowLayout {
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                component Title: Text {
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: 500
                    color: Theme.text_muted
                }
                Item {
                    Layout.preferredWidth: 16
                }
                Title {
                    Layout.fillWidth: true
                    text: "平台"
                }
                Title {
                    Layout.preferredWidth: 200
                    text: "状态"
                }
                Title {
                    Layout.preferredWidth: 56
                    horizontalAlignment: Text.AlignRight
                    text: "读取额度"
                }
                Title {
                    Layout.preferredWidth: 48
                    horizontalAlignment: Text.AlignRight
                    text: "菜单栏"
                }
            }
        }

        Repeater {
            model: section.view.quotaRows
            delegate: QuotaRow {
                view: section.view
                ghost: dragGhost
            }
        }

        Caption {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 12
            text: "拖动左侧把手调整菜单栏标签的顺序。看板的额度面板总是显示所有已读取的平台。"
        }
    }

    // The drag image: it follows the pointer while a handle is dragged.
    DragGhost {
        id: dragGhost
        objectName: "drag-ghost"
        visible: Drag.active
        Drag.keys: ["quota-row"]
    }
}
