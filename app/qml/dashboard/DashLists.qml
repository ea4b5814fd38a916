pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The lists panel: today's tokens by model and by project and where the
// week's quota went on the left, the newest calls in a 400 px box on the
// right, or all in one column when narrow.
GridLayout {
    id: lists
    required property DashListsModel lists

    columns: lists.lists.narrow ? 1 : 2
    columnSpacing: 24
    rowSpacing: 24

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop // qmllint disable property type
        Layout.minimumWidth: 0
        spacing: 20

        Text {
            objectName: "lists-empty"
            textFormat: Text.PlainText
            visible: lists.lists.ranksEmpty
            // A text alone would cap the column at its own width.
            Layout.fillWidth: true
            Layout.preferredHeight: 20
            text: "今天还没有调用"
            font.pixelSize: 12
            color: Theme.text_muted
        }
        RankSection {
            title: "模型"
            first: "模型"
            rows: lists.lists.models
        }
        RankSection {
            title: "项目"
            first: "项目"
            rowName: "project"
            mono: false
            rows: lists.lists.projects
            onRowClicked: index => lists.lists.projectClicked(index)
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            visible: lists.lists.shares.length > 0
            TableColumns {
                id: shareColumns
                ColumnPlan {
                    kind: 0
                }
                ColumnPlan {
                    kind: 1
                    width: 72
                }
                ColumnPlan {
                    kind: 1
                    width: 112
                }
                ColumnPlan {
                    kind: 1
                    width: 56
                    rightAlign: true
                }
            }
            SectionHeader {
                title: "周额度花在哪"
                subtitle: "近 7 天，按 API 等价金额分摊"
            }
            FootnoteRow {
                Layout.fillWidth: true
                columns: shareColumns
                texts: ["项目", "额度", "", "占比"]
            }
            Repeater {
                model: lists.lists.shares
                delegate: TableRow {
                    id: shareRow
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    objectName: "quota-project-" + shareRow.index
                    TableCell {
                        columns: shareColumns
                        column: 0
                        TruncatedText {
                            objectName: "quota-project-name"
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            text: shareRow.modelData.name
                            font.pixelSize: 14
                            color: Theme.text
                        }
                    }
                    TableCell {
                        columns: shareColumns
                        column: 1
                        RowLayout {
                            spacing: 6
                            Dot {
                                dotColor: Theme.agentColor(shareRow.modelData.agent)
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: shareRow.modelData.agentLabel
                                font.pixelSize: 12
                                color: Theme.text_muted
                            }
                        }
                    }
                    TableCell {
                        columns: shareColumns
                        column: 2
                        MeterBar {
                            Layout.preferredWidth: 112
                            fraction: shareRow.modelData.fraction
                            fillColor: Theme.agentColor(shareRow.modelData.agent)
                        }
                    }
                    TableCell {
                        columns: shareColumns
                        column: 3
                        Text {
                            textFormat: Text.PlainText
                            objectName: "quota-share-" + shareRow.index
                            text: shareRow.modelData.share
                            font.pixelSize: 12
                            font.family: Styles.num12.family
                            color: Theme.text
                            HoverHandler {
                                id: shareHover
                            }
                            PlainToolTip {
                                text: shareRow.modelData.tip
                                visible: shareHover.hovered && shareRow.modelData.tip !== ""
                            }
                        }
                    }
                }
            }
        }
    }

    ColumnLayout {
        objectName: "lists-recent"
        Layout.fillWidth: lists.lists.narrow
        Layout.preferredWidth: lists.lists.narrow ? -1 : 400
        Layout.alignment: Qt.AlignTop // qmllint disable property type
        spacing: 0
        TableColumns {
            id: recentColumns
            ColumnPlan {
                kind: 1
                width: 58
            }
            ColumnPlan {
                kind: 0
            }
            ColumnPlan {
                kind: 1
                width: 58
                rightAlign: true
            }
            ColumnPlan {
                kind: 1
                width: 40
                rightAlign: true
            }
            ColumnPlan {
                kind: 1
                width: 52
                rightAlign: true
            }
        }
        SectionHeader {
            title: "逐笔"
            subtitle: "最近调用"
        }
        FootnoteRow {
            Layout.fillWidth: true
            columns: recentColumns
            texts: ["时间", "模型 · 项目", "token", "缓存", "价格"]
        }
        Repeater {
            model: lists.lists.recent
            delegate: TableRow {
                id: callRow
                required property var modelData
                required property int index
                Layout.fillWidth: true
                Layout.preferredHeight: 28
                objectName: "tick-" + callRow.index
                HoverHandler {
                    id: callHover
                }
                PlainToolTip {
                    text: callRow.modelData.tip
                    visible: callHover.hovered
                }
                TableCell {
                    columns: recentColumns
                    column: 0
                    Figure {
                        text: callRow.modelData.time
                    }
                }
                TableCell {
                    columns: recentColumns
                    column: 1
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        spacing: 6
                        Dot {
                            dotColor: Theme.agentColor(callRow.modelData.agent)
                        }
                        TruncatedText {
                            Layout.minimumWidth: 0
                            Layout.maximumWidth: implicitWidth
                            Layout.fillWidth: true
                            text: callRow.modelData.model
                            font.family: "monospace"
                            font.pixelSize: 12
                            color: Theme.text
                        }
                        TruncatedText {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            Layout.preferredWidth: 0
                            text: callRow.modelData.project
                            font.pixelSize: 12
                            color: Theme.text_muted
                        }
                    }
                }
                TableCell {
                    columns: recentColumns
                    column: 2
                    Figure {
                        text: callRow.modelData.tokens
                        font.weight: Font.Medium
                        color: Theme.text
                    }
                }
                TableCell {
                    columns: recentColumns
                    column: 3
                    Figure {
                        text: callRow.modelData.cache
                        color: callRow.modelData.cacheTone === "warning" ? Theme.warning : Theme.text_muted
                    }
                }
                TableCell {
                    columns: recentColumns
                    column: 4
                    Figure {
                        text: callRow.modelData.cost
                    }
                }
            }
        }
    }
}
