pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The records, two cards to a row; a lone last card keeps half the row.
ColumnLayout {
    id: records
    required property OverviewView model

    spacing: 8

    CardHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        title: "记录"
        hint: "都能点开"
    }
    Repeater {
        model: records.model.recordRows
        delegate: RowLayout {
            id: cardRow
            required property var modelData
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: cardRow.modelData
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    objectName: "ov-record-" + modelData.index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    Layout.minimumWidth: 0
                    implicitHeight: lines.implicitHeight + 20
                    radius: 8
                    color: Theme.bg_raised
                    border.width: 1
                    border.color: Theme.border

                    Column {
                        id: lines
                        x: 12
                        y: 10
                        width: card.width - 24
                        spacing: 3
                        Text {
                            width: parent.width
                            text: card.modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            lineHeight: 17
                            lineHeightMode: Text.FixedHeight
                            color: Theme.text_muted
                        }
                        TruncatedText {
                            width: parent.width
                            text: card.modelData.headline
                            font.pixelSize: 14
                            font.weight: 500
                            lineHeight: 21
                            lineHeightMode: Text.FixedHeight
                            color: Theme.text
                        }
                        Row {
                            width: parent.width
                            spacing: 6
                            Rectangle {
                                visible: card.modelData.agent >= 0
                                anchors.verticalCenter: parent.verticalCenter
                                width: 8
                                height: 8
                                radius: 4
                                color: Theme.agentColor(Math.max(card.modelData.agent, 0))
                            }
                            TruncatedText {
                                width: parent.width - (card.modelData.agent >= 0 ? 14 : 0)
                                text: card.modelData.detail
                                font: Styles.num12
                                lineHeight: 17
                                lineHeightMode: Text.FixedHeight
                                color: Theme.text_muted
                            }
                        }
                    }
                    Pointer {
                        id: cardPointer
                        onClicked: records.model.clickRecord(card.modelData.index)
                    }
                    PlainToolTip {
                        text: card.modelData.tooltip
                        visible: cardPointer.hovered
                    }
                }
            }
            Item {
                visible: cardRow.modelData.length === 1
                Layout.fillWidth: true
                Layout.preferredWidth: 0
            }
        }
    }
}
