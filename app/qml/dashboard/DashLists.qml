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

    component SectionHeader: RowLayout {
        id: header
        required property string title
        required property string subtitle
        Layout.preferredHeight: 24
        spacing: 8
        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignTop
            text: header.title
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignTop
            text: header.subtitle
            font.pixelSize: 12
            color: Theme.text_muted
        }
    }

    component Figure: Text {
        textFormat: Text.PlainText
        property bool large: false
        font.pixelSize: large ? 14 : 12
        font.weight: large ? Font.Medium : Font.Normal
        font.family: Styles.num12.family
        color: large ? Theme.text : Theme.text_muted
    }

    component RankSection: ColumnLayout {
        id: section
        required property string title
        required property string first
        required property var rows
        property string rowName: "model"
        property bool mono: true
        signal rowClicked(int index)
        Layout.fillWidth: true
        spacing: 0
        visible: section.rows.length > 0
        TableColumns {
            id: rankColumns
            ColumnPlan {
                kind: 0
            }
            ColumnPlan {
                kind: 1
                width: 84
                rightAlign: true
            }
            ColumnPlan {
                kind: 1
                width: 64
                rightAlign: true
            }
            ColumnPlan {
                kind: 1
                width: 48
                rightAlign: true
            }
        }
        SectionHeader {
            title: section.title
            subtitle: "今日"
        }
        FootnoteRow {
            Layout.fillWidth: true
            columns: rankColumns
            texts: [section.first, "token", "API 等价", "占比"]
        }
        Repeater {
            model: section.rows
            delegate: TableRow {
                id: rankRow
                required property var modelData
                required property int index
                Layout.fillWidth: true
                objectName: section.rowName + "-" + rankRow.index
                clickable: rankRow.modelData.clickable === true
                TapHandler {
                    enabled: rankRow.clickable
                    onTapped: section.rowClicked(rankRow.index)
                }
                TableCell {
                    columns: rankColumns
                    column: 0
                    TruncatedText {
                        objectName: "rank-" + section.rowName
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        text: rankRow.modelData.name
                        font.family: section.mono ? "monospace" : Qt.application.font.family
                        font.pixelSize: section.mono ? 12 : 14
                        color: Theme.text
                    }
                }
                TableCell {
                    columns: rankColumns
                    column: 1
                    Figure {
                        large: true
                        text: rankRow.modelData.tokens
                    }
                }
                TableCell {
                    columns: rankColumns
                    column: 2
                    Figure {
                        text: rankRow.modelData.cost
                    }
                }
                TableCell {
                    columns: rankColumns
                    column: 3
                    Figure {
                        text: rankRow.modelData.share
                    }
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        Layout.minimumWidth: 0
        spacing: 20

        Text {
            textFormat: Text.PlainText
            visible: lists.lists.ranksEmpty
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
        Layout.fillWidth: lists.lists.narrow
        Layout.preferredWidth: lists.lists.narrow ? -1 : 400
        Layout.alignment: Qt.AlignTop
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
