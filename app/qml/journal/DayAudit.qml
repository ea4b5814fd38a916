pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The token-efficiency card: six figures, the findings, and the flagged
// sessions; a row opens its session, the peak figure its context view.
Rectangle {
    id: card
    required property Journal model
    required property var audit
    readonly property bool narrow: audit.narrow === true

    implicitHeight: column.implicitHeight + 14
    radius: 8
    color: Theme.bg_raised
    border.width: 1
    border.color: Theme.border

    TableColumns {
        id: wideColumns
        ColumnPlan { kind: 0 }
        ColumnPlan { kind: 1; width: 70; rightAlign: true }
        ColumnPlan { kind: 1; width: 104; rightAlign: true }
        ColumnPlan { kind: 1; width: 72; rightAlign: true }
        ColumnPlan { kind: 1; width: 176 }
    }
    TableColumns {
        id: narrowColumns
        ColumnPlan { kind: 0 }
        ColumnPlan { kind: 1; width: 70; rightAlign: true }
        ColumnPlan { kind: 1; width: 104; rightAlign: true }
        ColumnPlan { kind: 1; width: 96 }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: -4
            Text {
                Layout.fillWidth: true
                text: "Token 效率审计"
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: 600
                color: Theme.text
            }
            Text {
                text: "本地计算"
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.text_muted
            }
        }
        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 16
            Repeater {
                model: card.audit.stats
                delegate: Row {
                    id: stat
                    required property var modelData
                    spacing: 4
                    Text {
                        text: stat.modelData.label
                        textFormat: Text.PlainText
                        font: Styles.num12
                        color: Theme.text_muted
                    }
                    Text {
                        text: stat.modelData.value
                        textFormat: Text.PlainText
                        font.family: Styles.num12.family
                        font.pixelSize: 12
                        font.weight: 500
                        color: Theme.text
                    }
                }
            }
        }
        ColumnLayout {
            visible: card.audit.findings.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 4
            Repeater {
                model: card.audit.findings
                delegate: RowLayout {
                    id: finding
                    required property string modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Icon {
                        Layout.topMargin: 2
                        Layout.alignment: Qt.AlignTop // qmllint disable type
                        name: "triangle-alert"
                        size: 14
                        color: Theme.warning
                    }
                    Text {
                        Layout.fillWidth: true
                        text: finding.modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        lineHeight: 17
                        lineHeightMode: Text.FixedHeight
                        color: Theme.warning
                    }
                }
            }
        }
        ColumnLayout {
            visible: card.audit.rows.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 0
            FootnoteRow {
                Layout.fillWidth: true
                columns: card.narrow ? narrowColumns : wideColumns
                texts: card.narrow ? ["会话", "token", "API 等价 · 调用", "标记"] : ["会话", "token", "API 等价 · 调用", "上下文峰值", "标记"]
            }
            Repeater {
                model: card.audit.rows
                delegate: AuditRow {
                    Layout.fillWidth: true
                    columns: card.narrow ? narrowColumns : wideColumns
                    narrow: card.narrow
                    onOpenRow: index => card.model.openAuditRow(index)
                    onOpenPeak: index => card.model.openAuditPeak(index)
                }
            }
        }
    }
}
