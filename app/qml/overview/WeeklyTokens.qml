pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// One bar per week of the shown range; a click opens that week.
OverviewCard {
    id: weekly
    objectName: "ov-weeks"
    required property OverviewView model
    property Item tipItem: null
    property string tipText: ""

    CardHeader {
        Layout.fillWidth: true
        title: "每周 token"
        hint: "点一根柱跳到那一周的回顾"
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 132
        spacing: weekly.model.weekGap

        Repeater {
            model: weekly.model.weekBars
            delegate: Item {
                id: week
                required property var modelData
                objectName: "ov-week-" + modelData.index
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                Layout.minimumWidth: 0
                Layout.fillHeight: true

                Column {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    spacing: 3
                    // Unlabelled weeks keep the labels' boxes: the column
                    // skips an item without width, and that bar sank onto
                    // the date line.
                    Text {
                        width: parent.width
                        height: Styles.num12LineHeight
                        horizontalAlignment: Text.AlignHCenter
                        text: week.modelData.valueLabel
                        textFormat: Text.PlainText
                        wrapMode: Text.NoWrap
                        font: Styles.num12
                        lineHeight: Styles.num12LineHeight
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text_muted
                    }
                    RoundedBox {
                        width: parent.width
                        height: week.modelData.barHeight
                        color: Theme.data_primary
                        opacity: week.modelData.opacity
                        topLeftRadius: 3
                        topRightRadius: 3
                    }
                    Text {
                        width: parent.width
                        height: 14
                        horizontalAlignment: Text.AlignHCenter
                        text: week.modelData.weekLabel
                        textFormat: Text.PlainText
                        wrapMode: Text.NoWrap
                        font.pixelSize: 11
                        font.weight: 500
                        lineHeight: 14
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text_muted
                    }
                }
                Pointer {
                    id: weekPointer
                    onClicked: weekly.model.clickWeek(week.modelData.index)
                    onHoveredChanged: {
                        if (weekPointer.hovered) {
                            weekly.tipText = week.modelData.tooltip
                            weekly.tipItem = week
                        } else if (weekly.tipItem === week) {
                            weekly.tipItem = null
                        }
                    }
                }
            }
        }
    }
    Text {
        text: weekly.model.weekFooter
        textFormat: Text.PlainText
        font.pixelSize: 12
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        color: Theme.text_muted
    }
    PlainToolTip {
        parent: weekly.tipItem
        visible: weekly.tipItem !== null
        text: weekly.tipText
    }
}
