pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Lumivore

// The dashboard page: the title band, today's headline and quota box, the
// statistics line, the working agents' cards, the charts and lists panels
// and the footnote. Every text and rule comes from the page's model.
Rectangle {
    id: page
    required property DashboardModel model

    color: Theme.bg_canvas

    // What the page's clocks need to know of the window; the page sits
    // right of the 220 px sidebar.
    function tell() {
        page.model.windowActive = page.Window.active
        page.model.shown = page.visible
        page.model.contentWidth = page.width + 220
    }
    Component.onCompleted: page.tell()
    onWidthChanged: page.tell()
    onVisibleChanged: page.tell()
    Window.onActiveChanged: page.tell()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 12
            spacing: 0
            PaneBand {
                band: "dash-band"
                Layout.fillWidth: true
                Layout.preferredHeight: 32
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 28
                Text {
                    textFormat: Text.PlainText
                    text: "行情看板"
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    lineHeight: 28
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text
                }
                Item {
                    Layout.fillWidth: true
                }
                Text {
                    textFormat: Text.PlainText
                    text: page.model.updatedText
                    font.pixelSize: 12
                    font.family: Styles.num12.family
                    color: Theme.text_muted
                }
            }
        }

        Flickable {
            id: body
            objectName: "dashboard"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: 24
                width: body.width - 48
                spacing: 20

                // The quota box stands right of today's figure while both
                // fit, else it goes below rather than be squeezed.
                Flow {
                    id: headline
                    Layout.fillWidth: true
                    spacing: 24
                    MetricBlock {
                        id: today
                        label: "今日 token"
                        value: page.model.todayText
                        hasComparison: true
                        current: page.model.todayValue
                        previous: page.model.yesterdayValue
                        sub: page.model.compareText
                    }
                    Item {
                        width: Math.max(0, Math.floor(headline.width - today.width - quotaBox.width - 2 * headline.spacing))
                        height: 1
                        visible: quotaBox.visible
                    }
                    QuotaBox {
                        id: quotaBox
                        visible: page.model.quotaLines.length > 0
                        lines: page.model.quotaLines
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: -8
                    implicitHeight: stats.implicitHeight + 12
                    color: "transparent"
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: Theme.divider
                    }
                    Flow {
                        id: stats
                        width: parent.width
                        spacing: 16
                        Repeater {
                            model: [
                                { label: "正在运行", value: page.model.runningText },
                                { label: "近 1 小时", value: page.model.lastHourText },
                                { label: "API 等价", value: page.model.usdText },
                                { label: "调用", value: page.model.callsText }
                            ]
                            delegate: Row {
                                id: cell
                                required property var modelData
                                spacing: 4
                                Text {
                                    textFormat: Text.PlainText
                                    text: cell.modelData.label
                                    font.pixelSize: 12
                                    color: Theme.text_muted
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    text: cell.modelData.value
                                    font.pixelSize: 12
                                    font.weight: Font.Medium
                                    font.family: Styles.num12.family
                                    color: Theme.text
                                }
                            }
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    RowLayout {
                        spacing: 6
                        Text {
                            textFormat: Text.PlainText
                            text: "工作中的 agent"
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: Theme.text
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: "今天活跃过的都在"
                            font.pixelSize: 12
                            color: Theme.text_muted
                        }
                        Item {
                            objectName: "cards-info"
                            implicitWidth: 14
                            implicitHeight: 14
                            Icon {
                                name: "info"
                                size: 14
                                color: Theme.text_muted
                            }
                            HoverHandler {
                                id: infoHover
                            }
                            PlainToolTip {
                                text: "项目 2 分钟内有活动算运行中"
                                visible: infoHover.hovered
                            }
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 10
                        visible: page.model.cards.length > 0
                        Repeater {
                            model: page.model.cards
                            delegate: AgentCard {
                                id: agentCard
                                required property var modelData
                                info: agentCard.modelData
                                pulse: page.model.pulse
                                onOpened: agent => page.model.cardClicked(agent)
                                onChipOpened: key => page.model.chipClicked(key)
                            }
                        }
                    }
                    EmptyInline {
                        visible: page.model.cards.length === 0
                        kind: 5
                        title: "今天还没有 agent 工作过"
                    }
                }

                DashCharts {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 384
                    charts: page.model.charts
                }

                DashLists {
                    Layout.fillWidth: true
                    Layout.preferredHeight: page.model.listsHeight
                    lists: page.model.lists
                }

                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "token 含缓存读取。API 等价按 pi 模型目录中的官方标价计算，订阅用户实际按套餐计费。"
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.text_muted
                }
            }
        }
    }
}
