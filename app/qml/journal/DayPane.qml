pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The day pane: the pending page without a record, else the band and the
// scrolling sections in their order.
Item {
    id: pane
    required property Journal model
    readonly property var day: pane.model.dayPage

    PendingPane {
        anchors.fill: parent
        visible: !pane.model.hasDay
        band: "day-band"
        pending: pane.model.dayPending
    }
    Rectangle {
        objectName: "journal-day"
        anchors.fill: parent
        visible: pane.model.hasDay
        color: Theme.bg_canvas

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            DetailBand {
                Layout.fillWidth: true
                band: "day-band"
                title: pane.day.title ?? ""
                label: pane.day.label ?? ""
                loading: pane.day.loading === true
            }
            Flickable {
                id: scroll
                objectName: "day-detail"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 0
                clip: true
                contentWidth: width
                contentHeight: sections.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds
                // Another day or week opens at its top.
                readonly property string shown: pane.day.title ?? ""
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
                            value: pane.day.tokens ? pane.day.tokens.value : ""
                            hasComparison: pane.day.tokens ? pane.day.tokens.hasComparison : false
                            current: pane.day.tokens ? pane.day.tokens.current : 0
                            previous: pane.day.tokens ? pane.day.tokens.previous : 0
                            sub: pane.day.tokens ? pane.day.tokens.sub : ""
                        }
                        Text {
                            objectName: "day-token-extra"
                            text: pane.day.tokens ? pane.day.tokens.extra : ""
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            lineHeight: 17
                            lineHeightMode: Text.FixedHeight
                            color: Theme.text_muted
                        }
                    }
                    GridLayout {
                        objectName: "day-tiles"
                        Layout.fillWidth: true
                        columns: pane.day.wideTiles ? 5 : 6
                        rowSpacing: 8
                        columnSpacing: 8
                        Repeater {
                            model: pane.day.tiles ?? []
                            delegate: KpiTile {
                                required property var modelData
                                required property int index
                                objectName: modelData.id
                                // Narrow: three tiles in the first row, two in the second.
                                Layout.columnSpan: pane.day.wideTiles ? 1 : (index < 3 ? 2 : 3)
                                label: modelData.label
                                value: modelData.value
                                unit: modelData.unit
                                sub: modelData.sub
                            }
                        }
                    }
                    DayTimeline {
                        Layout.fillWidth: true
                        model: pane.model
                        timeline: pane.day.timeline ?? ({})
                    }
                    ReportCardView {
                        Layout.fillWidth: true
                        card: pane.model.dayReport
                    }
                    Repeater {
                        model: pane.day.hasBill === true ? 1 : 0
                        delegate: DayBill {
                            Layout.fillWidth: true
                            model: pane.model
                            bill: pane.day.bill
                        }
                    }
                    Repeater {
                        model: pane.day.hasAudit === true ? 1 : 0
                        delegate: DayAudit {
                            Layout.fillWidth: true
                            model: pane.model
                            audit: pane.day.audit
                        }
                    }
                    DaySessions {
                        Layout.fillWidth: true
                        model: pane.model
                        sessions: pane.day.sessions ?? []
                        count: pane.day.sessionCount ?? "0"
                    }
                }
            }
        }
    }
}
