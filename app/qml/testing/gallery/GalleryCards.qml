pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore
import Lumivore.Testing

// The gallery's section of cards, figures and rows: every widget in its
// states, with the demo data's sessions, agents, tokens and costs.
Rectangle {
    id: gallery
    objectName: "gallery-cards"
    required property CardSamples model

    width: 1280
    height: 1300
    color: Theme.bg_canvas

    component Caption: Text {
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Theme.text_faint
    }

    TableColumns {
        id: sessionColumns
        ColumnPlan { kind: 0 }
        ColumnPlan { kind: 1; width: 96 }
        ColumnPlan { kind: 1; width: 84; rightAlign: true }
        ColumnPlan { kind: 1; width: 72; rightAlign: true }
    }

    PaneBand {
        id: band
        band: "list-band"
        width: parent.width
        height: 44
        Rectangle {
            anchors.fill: parent
            color: Theme.bg_pane
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: 24
                text: "卡片、数字与行"
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: 600
                color: Theme.text
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.divider
            }
        }
    }

    // Built once the samples are read: their accessors notify nothing.
    Repeater {
        model: gallery.model.ready ? 1 : 0
        delegate: GridLayout {
            anchors.top: band.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 20
            columns: 3
            columnSpacing: 16
            rowSpacing: 16

            GalleryCard {
                title: "每周 token"
                hint: "点一根柱跳到那一周的回顾，每一根柱是一周里所有 agent 的 token 之和"
                Caption { text: "without a hint · two hints with their own tooltips" }
                CardHeader {
                    Layout.fillWidth: true
                    title: "会话"
                }
                CardHeader {
                    Layout.fillWidth: true
                    title: "费用"
                    hint: "按模型的公开价格估算"
                }
            }

            GalleryEmptyStates {}

            GalleryCard {
                title: "数字"
                MetricBlock {
                    objectName: "gallery-metric-up"
                    Layout.fillWidth: true
                    label: "今日 token"
                    value: gallery.model.totalTokensText
                    hasComparison: true
                    current: gallery.model.totalTokens
                    previous: gallery.model.totalTokens / 1.1
                    sub: gallery.model.sessionCountText + " 个会话"
                }
                MetricBlock {
                    Layout.fillWidth: true
                    label: "费用"
                    value: gallery.model.totalCostText
                    hasComparison: true
                    current: 9
                    previous: 10
                }
                RowLayout {
                    spacing: 24
                    MetricBlock {
                        label: "+0.4%"
                        value: "1,234"
                        hasComparison: true
                        current: 10.04
                        previous: 10
                    }
                    MetricBlock {
                        label: "新"
                        value: "12 34"
                        hasComparison: true
                        current: 5
                        previous: 0
                    }
                    MetricBlock {
                        label: "无比较"
                        value: "3.1 万"
                    }
                }
            }

            GalleryCard {
                Layout.columnSpan: 2
                title: "KPI"
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    KpiTile {
                        objectName: "gallery-tile-sessions"
                        label: "会话"
                        value: gallery.model.sessionCountText
                        sub: "最近的 " + gallery.model.sessionCountText + " 个"
                    }
                    KpiTile {
                        label: "token"
                        value: CardRules.numberPart(gallery.model.totalTokensText)
                        unit: CardRules.unitPart(gallery.model.totalTokensText)
                        sub: gallery.model.agentCount + " 个 agent"
                        hasTooltip: true
                        tooltip: "输入、输出与缓存之和"
                    }
                    KpiTile {
                        label: "费用估算，按各模型的公开价格计算"
                        value: gallery.model.totalCostText + gallery.model.totalCostText + gallery.model.totalCostText
                    }
                    StatTile {
                        label: "最忙的会话"
                        valueText: gallery.model.tokensText(gallery.model.busiest)
                        caption: gallery.model.title(gallery.model.busiest)
                    }
                }
            }

            GalleryCard {
                title: "小部件"
                RowLayout {
                    spacing: 16
                    ChangeText { current: 100; previous: 99.6 }
                    ChangeText { current: 100; previous: 99.4 }
                    ChangeText { current: 90; previous: 100 }
                    ChangeText { current: 5; previous: 0 }
                }
                RowLayout {
                    spacing: 12
                    MeterBar { implicitWidth: 80; fraction: -0.2 }
                    MeterBar { implicitWidth: 80; fraction: 0.35; fillColor: Theme.agentColor(0) }
                    MeterBar { implicitWidth: 80; fraction: 1.7; fillColor: Theme.warning }
                }
                Repeater {
                    model: gallery.model.agentCount
                    delegate: ShareCostLine {
                        required property int index
                        agent: gallery.model.agentAt(index)
                        name: gallery.model.agentRowName(index)
                        shareText: gallery.model.agentShareText(index)
                        cost: gallery.model.agentCost(index)
                    }
                }
                QuotaLegendItem {
                    name: "Claude Code"
                    seriesColor: Theme.agentColor(0)
                    firstCaption: "5 小时"
                    firstValues: [71.4, 38]
                    secondCaption: "7 天"
                    percentText: "68%"
                }
            }

            GalleryCard {
                Layout.columnSpan: 3
                title: "表格"
                hint: "最近的会话"
                FootnoteRow {
                    Layout.fillWidth: true
                    columns: sessionColumns
                    texts: ["标题", "agent", "token", "费用"]
                }
                Repeater {
                    model: Math.min(gallery.model.sessionCount, 4)
                    delegate: GallerySessionRow {
                        required property int index
                        Layout.fillWidth: true
                        samples: gallery.model
                        row: index
                        columns: sessionColumns
                    }
                }
            }

            GalleryCard {
                title: "列表行"
                Repeater {
                    model: 4
                    delegate: ListRow {
                        id: listRow
                        required property int index
                        objectName: "list-row-" + index
                        Layout.fillWidth: true
                        rowHeight: 52
                        selected: index >= 2
                        focused: index % 2 === 1
                        TitleLine {
                            Layout.fillWidth: true
                            title: gallery.model.title(listRow.index)
                            dotColor: Theme.agentColor(gallery.model.agent(listRow.index))
                        }
                        Caption {
                            text: (listRow.selected ? "selected" : "plain") + (listRow.focused ? " · focused" : "")
                                  + " · " + gallery.model.agentName(listRow.index)
                        }
                    }
                }
            }

            GalleryCard {
                title: "导航行"
                NavRow {
                    Layout.fillWidth: true
                    mark: NavRow.IconMark
                    iconName: "square-terminal"
                    label: "全部会话"
                    hasCount: true
                    count: 12345
                    selected: true
                    focused: true
                }
                NavRow {
                    Layout.fillWidth: true
                    mark: NavRow.IconMark
                    iconName: "star-fill"
                    label: "已加星标"
                    hasCount: true
                    count: 7
                    selected: true
                }
                Repeater {
                    model: gallery.model.agentCount
                    delegate: NavRow {
                        required property int index
                        Layout.fillWidth: true
                        mark: NavRow.DotMark
                        markColor: Theme.agentColor(gallery.model.agentAt(index))
                        label: gallery.model.agentRowName(index)
                        hasCount: true
                        count: gallery.model.agentSessions(index)
                    }
                }
                NavRow {
                    Layout.fillWidth: true
                    label: "没有图标的行"
                }
            }

            GalleryCard {
                title: "条与标记"
                Caption { text: "share bar · cost by agent" }
                ShareBar {
                    objectName: "gallery-share-bar"
                    Layout.fillWidth: true
                    implicitHeight: 10
                    weights: gallery.model.agentCosts
                    colors: [Theme.agentColor(gallery.model.agentAt(0)), Theme.agentColor(gallery.model.agentAt(1)),
                             Theme.agentColor(gallery.model.agentAt(2))]
                }
                Caption { text: "context bar" }
                ContextBar {
                    Layout.fillWidth: true
                    kinds: [0, 1, 2, 3, 4, 5, 6]
                    counts: [18000, 4000, 9000, 26000, 7000, 12000, 31000]
                    total: CardRules.contextBarTotal(200000, counts)
                }
                RowLayout {
                    spacing: 16
                    StepBars { step: 0 }
                    StepBars { step: 1 }
                    StepBars { step: 2 }
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: 60
                    GridMarks {
                        anchors.fill: parent
                    }
                    DashedLine {
                        x: parent.width * 0.62
                        height: parent.height
                        count: CardRules.dashCount(height)
                    }
                }
                RowLayout {
                    spacing: 16
                    LegendItem {
                        label: "昨日同时段"
                        DashMarker {}
                    }
                    LegendItems {
                        Layout.fillWidth: true
                        labels: [gallery.model.agentRowName(0), gallery.model.agentRowName(1), "多出来的标签"]
                        colors: [Theme.agentColor(gallery.model.agentAt(0)), Theme.agentColor(gallery.model.agentAt(1))]
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: CardRules.firstTexts(["缓存命中低", "重复读取", "长输出", "工具结果过大"], 3)
                        delegate: Pill {
                            required property string modelData
                            tone: 3
                            text: modelData
                        }
                    }
                }
            }
        }
    }
}
