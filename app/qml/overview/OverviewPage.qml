pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The overview page: the band, the title with the caption, the loading
// sign and the range control, then the scrolling body. Everything it shows
// comes from the view model; the page only lays it out.
Rectangle {
    id: page
    objectName: "overview-page"
    required property OverviewView model

    color: Theme.bg_canvas

    // The page fills the detail pane, which leaves the sidebar and the
    // session list (560 px) of the window's width.
    function tellModel() {
        page.model.viewportWidth = page.width + 560
        page.model.active = page.visible
    }
    onWidthChanged: tellModel()
    onVisibleChanged: tellModel()
    Component.onCompleted: tellModel()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: 920
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 12
            spacing: 0

            PaneBand {
                band: "overview-band"
                Layout.fillWidth: true
                implicitHeight: 32
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 28
                spacing: 8

                Text {
                    // Qt 6.4's type descriptions lack Layout.alignment's type and the Qt enums.
                    Layout.alignment: Qt.AlignBaseline // qmllint disable type
                    text: "总览"
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: 600
                    lineHeight: 28
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text
                }
                // Only with a first day: otherwise no caption at all.
                Repeater {
                    model: page.model.caption !== "" ? 1 : 0
                    delegate: TruncatedText {
                        objectName: "ov-caption"
                        Layout.alignment: Qt.AlignBaseline // qmllint disable type
                        Layout.preferredWidth: fitWidth
                        Layout.minimumWidth: 0
                        text: page.model.caption
                        font.pixelSize: 12
                        lineHeight: 17
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text_muted
                        HoverHandler {
                            id: captionHover
                        }
                        PlainToolTip {
                            text: page.model.caption
                            visible: captionHover.hovered
                        }
                    }
                }
                Spinner {
                    objectName: "ov-spinner"
                    visible: page.model.loading
                    color: Theme.text_muted
                }
                Item {
                    Layout.fillWidth: true
                }
                SegmentedControl {
                    name: "overview-range"
                    options: [{ value: 0, label: "全部" }, { value: 1, label: "30 天" }, { value: 2, label: "7 天" }]
                    selected: page.model.range
                    onPicked: value => page.model.setRange(value)
                }
            }
        }

        Flickable {
            id: body
            objectName: "overview"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            clip: true
            contentWidth: width
            contentHeight: content.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: content
                width: Math.min(body.width, 920)

                Repeater {
                    model: page.model.body === 1 ? 1 : 0
                    delegate: Item {
                        width: content.width
                        implicitHeight: empty.implicitHeight + 48
                        height: implicitHeight
                        EmptyState {
                            id: empty
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 24
                            kind: 1
                            title: "选一个会话"
                            description: "从左侧列表选，或在上方搜索对话内容"
                        }
                    }
                }
                Repeater {
                    model: page.model.body === 2 ? 1 : 0
                    delegate: ColumnLayout {
                        width: content.width
                        spacing: 20

                        OverviewHeadline {
                            Layout.fillWidth: true
                            Layout.leftMargin: 24
                            Layout.rightMargin: 24
                            model: page.model
                        }
                        GridLayout {
                            Layout.fillWidth: true
                            Layout.leftMargin: 24
                            Layout.rightMargin: 24
                            columns: page.model.wide ? 6 : 3
                            rowSpacing: 8
                            columnSpacing: 8
                            Repeater {
                                model: page.model.tiles
                                delegate: KpiTile {
                                    required property var modelData
                                    objectName: modelData.name
                                    label: modelData.label
                                    value: modelData.value
                                    unit: modelData.unit
                                    sub: modelData.note
                                    hasTooltip: modelData.hasTooltip
                                    tooltip: modelData.tooltip
                                }
                            }
                        }
                        WeeklyTokens {
                            Layout.fillWidth: true
                            Layout.leftMargin: 24
                            Layout.rightMargin: 24
                            model: page.model
                        }
                        OverviewTables {
                            Layout.fillWidth: true
                            Layout.leftMargin: 24
                            Layout.rightMargin: 24
                            model: page.model
                            section: 0
                        }
                        HeatMap {
                            Layout.fillWidth: true
                            Layout.leftMargin: 24
                            Layout.rightMargin: 24
                            model: page.model
                        }
                        OverviewTables {
                            Layout.fillWidth: true
                            Layout.leftMargin: 24
                            Layout.rightMargin: 24
                            model: page.model
                            section: 1
                        }
                        RecordCards {
                            Layout.fillWidth: true
                            Layout.leftMargin: 24
                            Layout.rightMargin: 24
                            model: page.model
                        }
                        Text {
                            Layout.fillWidth: true
                            Layout.leftMargin: 24
                            Layout.rightMargin: 24
                            Layout.bottomMargin: 32
                            text: "token 含缓存读取。API 等价按 pi 模型目录中的官方标价计算，订阅用户实际按套餐计费。统计只含已纳入的 agent，隐藏的会话不计。"
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 12
                            lineHeight: 17
                            lineHeightMode: Text.FixedHeight
                            color: Theme.text_muted
                        }
                    }
                }
            }
        }
    }
}
