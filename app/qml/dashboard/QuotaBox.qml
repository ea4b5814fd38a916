pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The quota windows beside today's figure: a "5 小时" and a "本周" line,
// one entry per window with its logo, remaining share and time left.
Rectangle {
    id: box
    required property var lines

    objectName: "quota-box"
    color: Theme.bg_subtle
    radius: 8
    implicitWidth: column.implicitWidth + 24
    implicitHeight: column.implicitHeight + 16

    function toneColor(tone) {
        return tone === "danger" ? Theme.danger : tone === "warning" ? Theme.warning
             : tone === "text_muted" ? Theme.text_muted : Theme.text
    }

    ColumnLayout {
        id: column
        x: 12
        y: 8
        spacing: 6
        Repeater {
            model: box.lines
            delegate: RowLayout {
                id: line
                required property var modelData
                spacing: 14
                Text {
                    textFormat: Text.PlainText
                    Layout.preferredWidth: 34
                    text: line.modelData.label
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    lineHeight: 14
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text_muted
                }
                Repeater {
                    model: line.modelData.entries
                    delegate: RowLayout {
                        id: entry
                        required property var modelData
                        objectName: entry.modelData.id
                        spacing: 5
                        opacity: entry.modelData.dim ? 0.55 : 1
                        AgentLogo {
                            agent: entry.modelData.agent
                            side: 16
                        }
                        Text {
                            textFormat: Text.PlainText
                            visible: entry.modelData.label !== ""
                            text: entry.modelData.label
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: Theme.text
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: entry.modelData.value
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            font.family: Styles.num12.family
                            color: box.toneColor(entry.modelData.tone)
                        }
                        Text {
                            textFormat: Text.PlainText
                            visible: entry.modelData.left !== ""
                            text: entry.modelData.left
                            font.pixelSize: 12
                            font.family: Styles.num12.family
                            color: Theme.text_muted
                        }
                        HoverHandler {
                            id: entryHover
                        }
                        PlainToolTip {
                            text: entry.modelData.tip
                            visible: entryHover.hovered && entry.modelData.tip !== ""
                        }
                    }
                }
            }
        }
    }
}
