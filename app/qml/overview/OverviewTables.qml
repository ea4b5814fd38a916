pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// Section 0: the agent table; 1: the project and model tables, side by
// side on a wide page, else one above the other. Agent and project rows
// scope the session list.
ColumnLayout {
    id: tables
    required property OverviewView model
    required property int section

    spacing: 0

    component Note: Text {
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: text !== ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        color: Theme.text_muted
    }
    component Figure: Text {
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        font: Styles.num12
        lineHeight: Styles.num12LineHeight
        lineHeightMode: Text.FixedHeight
        color: Theme.text_muted
    }
    component Tokens: Text {
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        font: Styles.num14Medium
        lineHeight: Styles.num14MediumLineHeight
        lineHeightMode: Text.FixedHeight
        color: Theme.text
    }
    component Dash: Text {
        text: "—"
        textFormat: Text.PlainText
        font: Styles.num12
        color: Theme.text_faint
    }

    TableColumns {
        id: wideAgentColumns
        ColumnPlan { kind: 0 }
        ColumnPlan { kind: 1; width: 44; rightAlign: true }
        ColumnPlan { kind: 1; width: 72; rightAlign: true }
        ColumnPlan { kind: 1; width: 68; rightAlign: true }
        ColumnPlan { kind: 1; width: 72 }
        ColumnPlan { kind: 1; width: 48; rightAlign: true }
    }
    TableColumns {
        id: narrowAgentColumns
        ColumnPlan { kind: 0 }
        ColumnPlan { kind: 1; width: 44; rightAlign: true }
        ColumnPlan { kind: 1; width: 72; rightAlign: true }
        ColumnPlan { kind: 1; width: 48; rightAlign: true }
    }
    TableColumns {
        id: projectColumns
        ColumnPlan { kind: 0 }
        ColumnPlan { kind: 1; width: 44; rightAlign: true }
        ColumnPlan { kind: 1; width: 72; rightAlign: true }
        ColumnPlan { kind: 1; width: 68; rightAlign: true }
    }
    TableColumns {
        id: modelColumns
        ColumnPlan { kind: 0 }
        ColumnPlan { kind: 1; width: 56; rightAlign: true }
        ColumnPlan { kind: 1; width: 72; rightAlign: true }
        ColumnPlan { kind: 1; width: 68; rightAlign: true }
    }

    Repeater {
        model: tables.section === 0 ? 1 : 0
        delegate: ColumnLayout {
            id: agents
            readonly property bool wide: tables.model.wideAgents
            readonly property TableColumns columns: wide ? wideAgentColumns : narrowAgentColumns
            spacing: 0
            CardHeader {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                title: "按 agent"
                hint: "悬停看首次 · 最近使用"
            }
            FootnoteRow {
                Layout.fillWidth: true
                columns: agents.columns
                texts: agents.wide ? ["agent", "会话", "token", "API 等价", "", "占比"] : ["agent", "会话", "token", "占比"]
            }
            Repeater {
                model: tables.model.agentRows
                delegate: TableRow {
                    id: agentRow
                    required property var modelData
                    objectName: "ov-agent-" + modelData.index
                    Layout.fillWidth: true
                    clickable: modelData.clickable
                    TableCell {
                        columns: agents.columns
                        column: 0
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            AgentLogo {
                                visible: agentRow.modelData.agent >= 0
                                agent: Math.max(agentRow.modelData.agent, 0)
                                side: 16
                            }
                            TruncatedText {
                                Layout.fillWidth: true
                                text: agentRow.modelData.name
                                font.pixelSize: 14
                                color: Theme.text
                            }
                        }
                    }
                    TableCell {
                        columns: agents.columns
                        column: 1
                        Figure { text: agentRow.modelData.sessions }
                    }
                    TableCell {
                        columns: agents.columns
                        column: 2
                        Tokens { visible: agentRow.modelData.hasCalls; text: agentRow.modelData.tokens }
                        Dash { visible: !agentRow.modelData.hasCalls }
                    }
                    // Past the narrow table's plans, so unshown there.
                    TableCell {
                        columns: agents.columns
                        column: agents.wide ? 3 : 99
                        Figure { visible: agentRow.modelData.hasCalls; text: agentRow.modelData.cost }
                        Dash { visible: !agentRow.modelData.hasCalls }
                    }
                    TableCell {
                        columns: agents.columns
                        column: agents.wide ? 4 : 99
                        MeterBar {
                            Layout.preferredWidth: 72
                            fraction: agentRow.modelData.meter
                            fillColor: agentRow.modelData.agent >= 0 ? Theme.agentColor(agentRow.modelData.agent)
                                : Theme.text_muted
                        }
                    }
                    TableCell {
                        columns: agents.columns
                        column: agents.wide ? 5 : 3
                        Figure { visible: agentRow.modelData.hasCalls; text: agentRow.modelData.share }
                        Dash { visible: !agentRow.modelData.hasCalls }
                    }
                    // Handlers, not items: the row's cells are its layout's items.
                    HoverHandler {
                        id: agentHover
                    }
                    PlainToolTip {
                        text: agentRow.modelData.tooltip
                        visible: agentHover.hovered
                    }
                    TapHandler {
                        enabled: agentRow.modelData.clickable
                        onTapped: tables.model.clickAgent(agentRow.modelData.index)
                    }
                }
            }
            Note {
                objectName: "ov-agents-note"
                text: tables.model.agentsNote
            }
        }
    }
    Repeater {
        model: tables.section === 1 ? 1 : 0
        delegate: GridLayout {
            Layout.fillWidth: true
            columns: tables.model.wide ? 2 : 1
            columnSpacing: 24
            rowSpacing: 20
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                Layout.minimumWidth: 0
                Layout.alignment: Qt.AlignTop // qmllint disable type
                spacing: 0
                CardHeader {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 4
                    title: "项目"
                    hint: "Top 10"
                }
                FootnoteRow {
                    Layout.fillWidth: true
                    columns: projectColumns
                    texts: ["项目", "会话", "token", "API 等价"]
                }
                Repeater {
                    model: tables.model.projectRows
                    delegate: TableRow {
                        id: projectRow
                        required property var modelData
                        objectName: "ov-project-" + modelData.index
                        Layout.fillWidth: true
                        clickable: true
                        TableCell {
                            columns: projectColumns
                            column: 0
                            TruncatedText {
                                objectName: "ov-project-name"
                                Layout.fillWidth: true
                                text: projectRow.modelData.name
                                font.pixelSize: 14
                                color: Theme.text
                                HoverHandler {
                                    id: nameHover
                                }
                                PlainToolTip {
                                    text: projectRow.modelData.name
                                    visible: nameHover.hovered
                                }
                            }
                        }
                        TableCell {
                            columns: projectColumns
                            column: 1
                            Figure { text: projectRow.modelData.sessions }
                        }
                        TableCell {
                            columns: projectColumns
                            column: 2
                            Tokens { text: projectRow.modelData.tokens }
                        }
                        TableCell {
                            columns: projectColumns
                            column: 3
                            Figure { text: projectRow.modelData.cost }
                        }
                        TapHandler {
                            onTapped: tables.model.clickProject(projectRow.modelData.index)
                        }
                    }
                }
                Note {
                    text: tables.model.projectsNote
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                Layout.minimumWidth: 0
                Layout.alignment: Qt.AlignTop // qmllint disable type
                spacing: 0
                CardHeader {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 4
                    title: "模型"
                    hint: "Top 6"
                }
                FootnoteRow {
                    Layout.fillWidth: true
                    columns: modelColumns
                    texts: ["模型", "调用", "token", "API 等价"]
                }
                Repeater {
                    model: tables.model.modelRows
                    delegate: TableRow {
                        id: modelRow
                        required property var modelData
                        objectName: "ov-model-" + modelData.index
                        Layout.fillWidth: true
                        TableCell {
                            columns: modelColumns
                            column: 0
                            TruncatedText {
                                objectName: "ov-model-name"
                                Layout.fillWidth: true
                                text: modelRow.modelData.name
                                font: tables.model.modelFont
                                lineHeight: 18
                                lineHeightMode: Text.FixedHeight
                                color: Theme.text
                                HoverHandler {
                                    id: modelHover
                                }
                                PlainToolTip {
                                    text: modelRow.modelData.name
                                    visible: modelHover.hovered
                                }
                            }
                        }
                        TableCell {
                            columns: modelColumns
                            column: 1
                            Figure { text: modelRow.modelData.calls }
                        }
                        TableCell {
                            columns: modelColumns
                            column: 2
                            Tokens { text: modelRow.modelData.tokens }
                        }
                        TableCell {
                            columns: modelColumns
                            column: 3
                            Figure { text: modelRow.modelData.cost }
                        }
                    }
                }
                Note {
                    text: tables.model.modelsNote
                }
            }
        }
    }




}
