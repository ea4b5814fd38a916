pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The timeline card: the hour axis, a label column of agents, and a track
// per agent with a bar per active period; a bar opens its session.
Rectangle {
    id: card
    required property Journal model
    required property var timeline
    readonly property real now: timeline.now ?? -1
    readonly property int rowsHeight: timeline.height ?? 0

    implicitHeight: column.implicitHeight
    radius: 8
    color: Theme.bg_raised
    border.width: 1
    border.color: Theme.border

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        CardHeader {
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 4
            title: "时间线"
            hint: "每条是一个会话的活跃时段，停 10 分钟以上断开；淡色是脚本运行"
        }
        Item {
            id: axis
            Layout.fillWidth: true
            Layout.leftMargin: 16 + 116
            Layout.rightMargin: 16
            implicitHeight: 18
            Repeater {
                model: card.timeline.labels ?? []
                delegate: Text {
                    required property var modelData
                    objectName: "tl-hour-" + modelData.hour
                    y: 0
                    width: 32
                    x: CardRules.hourLabelX(modelData.hour, axis.width)
                    visible: CardRules.hourLabelClear(modelData.hour, card.now, axis.width)
                    horizontalAlignment: modelData.hour === 0 ? Text.AlignLeft : modelData.hour === 24 ? Text.AlignRight : Text.AlignHCenter
                    text: modelData.text
                    textFormat: Text.PlainText
                    font: Styles.num11Medium
                    lineHeight: Styles.num11MediumLineHeight
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text_muted
                }
            }
            Rectangle {
                objectName: "tl-now-label"
                visible: card.now >= 0
                x: axis.width * card.now - 14
                width: 28
                height: 14
                color: Theme.bg_raised
                Text {
                    anchors.fill: parent
                    horizontalAlignment: Text.AlignHCenter
                    text: "现在"
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: 500
                    color: Theme.text_muted
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 14
            spacing: 0

            Column {
                Layout.preferredWidth: 116
                Layout.alignment: Qt.AlignTop // qmllint disable type
                Repeater {
                    model: card.timeline.agents ?? []
                    delegate: RowLayout {
                        id: agentRow
                        required property var modelData
                        width: 116
                        height: 28
                        spacing: 6
                        Dot {
                            dotColor: Theme.agentColor(agentRow.modelData.agent)
                        }
                        TruncatedText {
                            objectName: "tl-agent-" + agentRow.modelData.agent
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            text: agentRow.modelData.name
                            font.pixelSize: 12
                            lineHeight: 17
                            lineHeightMode: Text.FixedHeight
                            color: Theme.text
                            HoverHandler {
                                id: agentHover
                            }
                            PlainToolTip {
                                text: agentRow.modelData.name
                                visible: agentHover.hovered
                            }
                        }
                    }
                }
            }
            Item {
                id: tracks
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.alignment: Qt.AlignTop // qmllint disable type
                implicitHeight: card.rowsHeight

                Repeater {
                    model: 9
                    delegate: Rectangle {
                        required property int index
                        x: tracks.width * index / 8 - (index === 8 ? 1 : 0)
                        width: 1
                        height: card.rowsHeight
                        color: Theme.grid
                    }
                }
                Column {
                    width: tracks.width
                    Repeater {
                        model: card.timeline.tracks ?? []
                        delegate: Item {
                            id: track
                            required property var modelData
                            width: tracks.width
                            height: 28
                            Rectangle {
                                id: bed
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                height: 16
                                radius: 3
                                color: Theme.bg_subtle
                                Repeater {
                                    model: track.modelData.bars
                                    delegate: TimelineBar {
                                        bedWidth: bed.width
                                        onClicked: session => card.model.openTimelineSession(session)
                                    }
                                }
                            }
                        }
                    }
                }
                DashedLine {
                    objectName: "tl-now"
                    visible: card.now >= 0
                    x: tracks.width * card.now
                    height: card.rowsHeight
                    count: CardRules.dashCount(card.rowsHeight)
                }
            }
        }
    }
}
