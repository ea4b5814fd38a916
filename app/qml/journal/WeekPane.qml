pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The week pane: the pending page without a record, else the band, the
// token block, the day bars, the agents, the projects and the weekly
// report.
Item {
    id: pane
    required property Journal model
    readonly property var week: pane.model.weekPage

    PendingPane {
        anchors.fill: parent
        visible: !pane.model.hasWeek
        band: "week-band"
        pending: pane.model.weekPending
    }
    Rectangle {
        objectName: "journal-week"
        anchors.fill: parent
        visible: pane.model.hasWeek
        color: Theme.bg_canvas

        TableColumns {
            id: comboColumns
            ColumnPlan { kind: 0 }
            ColumnPlan { kind: 1; width: 64; rightAlign: true }
            ColumnPlan { kind: 1; width: 84; rightAlign: true }
            ColumnPlan { kind: 1; width: 64; rightAlign: true }
        }
        TableColumns {
            id: projectColumns
            ColumnPlan { kind: 0 }
            ColumnPlan { kind: 1; width: 84; rightAlign: true }
            ColumnPlan { kind: 1; width: 64; rightAlign: true }
            ColumnPlan { kind: 1; width: 64; rightAlign: true }
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            DetailBand {
                Layout.fillWidth: true
                band: "week-band"
                title: pane.week.title ?? ""
                label: pane.week.label ?? ""
                loading: pane.week.busy === true
            }
            Flickable {
                id: scroll
                objectName: "week-detail"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 0
                clip: true
                contentWidth: width
                contentHeight: sections.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds
                // Another day or week opens at its top.
                readonly property string shown: pane.week.title ?? ""
                onShownChanged: contentY = 0

                ColumnLayout {
                    id: sections
                    x: 24
                    width: Math.min(scroll.width, 920) - 48
                    spacing: 20

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        MetricBlock {
                            Layout.fillWidth: true
                            label: "token 消耗"
                            value: pane.week.tokens ? pane.week.tokens.value : ""
                            hasComparison: true
                            current: pane.week.tokens ? pane.week.tokens.current : 0
                            previous: pane.week.tokens ? pane.week.tokens.previous : 0
                            sub: pane.week.tokens ? pane.week.tokens.sub : ""
                        }
                        Text {
                            objectName: "week-token-extra"
                            text: pane.week.tokens ? pane.week.tokens.extra : ""
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            lineHeight: 17
                            lineHeightMode: Text.FixedHeight
                            color: Theme.text_muted
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 150
                        spacing: 12
                        Repeater {
                            model: pane.week.bars ?? []
                            delegate: Item {
                                id: bar
                                required property var modelData
                                objectName: "week-bar-" + modelData.index
                                Layout.fillWidth: true
                                Layout.preferredWidth: 0
                                Layout.fillHeight: true
                                ColumnLayout {
                                    anchors.fill: parent
                                    spacing: 4
                                    Item {
                                        Layout.fillHeight: true
                                    }
                                    Text {
                                        Layout.alignment: Qt.AlignHCenter // qmllint disable type
                                        text: bar.modelData.value
                                        textFormat: Text.PlainText
                                        font.family: Styles.num12.family
                                        font.pixelSize: 12
                                        font.weight: bar.modelData.strong ? 500 : 400
                                        color: bar.modelData.strong ? Theme.text : Theme.text_muted
                                    }
                                    RoundedBox {
                                        Layout.fillWidth: true
                                        Layout.preferredHeight: bar.modelData.height
                                        topLeftRadius: 4
                                        topRightRadius: 4
                                        color: Theme.data_primary
                                        opacity: bar.modelData.dim ? 0.7 : 1
                                    }
                                    Text {
                                        Layout.alignment: Qt.AlignHCenter // qmllint disable type
                                        text: bar.modelData.weekday
                                        textFormat: Text.PlainText
                                        font.pixelSize: 11
                                        font.weight: 500
                                        color: Theme.text_muted
                                    }
                                }
                                Pointer {
                                    onClicked: pane.model.showWeekDay(bar.modelData.index)
                                }
                            }
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        CardHeader {
                            Layout.fillWidth: true
                            Layout.bottomMargin: 4
                            title: "按 agent"
                            hint: "模型 × 思考强度"
                        }
                        FootnoteRow {
                            Layout.fillWidth: true
                            columns: comboColumns
                            texts: ["", "调用", "token", "API 等价"]
                        }
                        Repeater {
                            model: pane.week.agents ?? []
                            delegate: WeekAgentCard {
                                Layout.fillWidth: true
                                model: pane.model
                            }
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        CardHeader {
                            Layout.fillWidth: true
                            Layout.bottomMargin: 4
                            title: "按项目"
                            hint: "与上周比"
                        }
                        FootnoteRow {
                            Layout.fillWidth: true
                            columns: projectColumns
                            texts: ["项目", "token", "API 等价", "较上周"]
                        }
                        Repeater {
                            model: pane.week.projects ?? []
                            delegate: TableRow {
                                id: project
                                required property var modelData
                                objectName: "week-project-" + modelData.index
                                Layout.fillWidth: true
                                TableCell {
                                    columns: projectColumns
                                    column: 0
                                    TruncatedText {
                                        objectName: "week-project-name"
                                        Layout.fillWidth: true
                                        Layout.minimumWidth: 0
                                        text: project.modelData.name
                                        font.pixelSize: 12
                                        color: Theme.text
                                        HoverHandler {
                                            id: nameHover
                                        }
                                        PlainToolTip {
                                            text: project.modelData.name
                                            visible: nameHover.hovered
                                        }
                                    }
                                }
                                TableCell {
                                    columns: projectColumns
                                    column: 1
                                    Text {
                                        text: project.modelData.tokens
                                        textFormat: Text.PlainText
                                        font: Styles.num14Medium
                                        color: Theme.text
                                    }
                                }
                                TableCell {
                                    columns: projectColumns
                                    column: 2
                                    Text {
                                        text: project.modelData.cost
                                        textFormat: Text.PlainText
                                        font: Styles.num12
                                        color: Theme.text_muted
                                    }
                                }
                                TableCell {
                                    columns: projectColumns
                                    column: 3
                                    ChangeText {
                                        current: project.modelData.current
                                        previous: project.modelData.previous
                                    }
                                }
                            }
                        }
                    }
                    ReportCardView {
                        Layout.fillWidth: true
                        card: pane.model.weekReport
                    }
                }
            }
        }
    }
}
