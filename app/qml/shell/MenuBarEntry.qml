import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumivore

// One row of a menu bar menu: an item showing its keystroke on the right,
// or a separator line. The keystroke is only shown: the window's key scope
// owns it, so no second shortcut exists. A toggle's check mark is the
// model's alone: the control is never checkable, so a click whose action
// nobody takes leaves no mark behind.
MenuItem {
    id: entry
    property string shortcutText: ""
    property bool separator: false
    // The item carries a check mark, shown while `checked`.
    property bool tickable: false
    // Its text starts after the check marks' column, as its menu's
    // tickable entries do.
    property bool indented: tickable

    checkable: false
    enabled: !separator
    implicitHeight: separator ? 9 : Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                             implicitContentHeight + topPadding + bottomPadding,
                                             implicitIndicatorHeight + topPadding + bottomPadding)

    background: Item {
        implicitWidth: 200
        implicitHeight: 32

        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            visible: !entry.separator
            color: entry.down ? Theme.bg_pressed : entry.highlighted ? Theme.bg_hover : "transparent"
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            x: 8
            width: parent.width - 16
            height: 1
            visible: entry.separator
            color: Theme.divider
        }
    }

    indicator: Icon {
        objectName: "menu-tick"
        x: entry.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        visible: entry.tickable && entry.checked
        name: visible ? "check" : ""
        size: 12
        color: Theme.text
    }

    contentItem: RowLayout {
        spacing: 24
        visible: !entry.separator

        Text {
            Layout.fillWidth: true
            leftPadding: entry.indented && entry.indicator ? entry.indicator.width + entry.spacing : 0
            text: entry.text
            textFormat: Text.PlainText
            font: entry.font
            color: Theme.text
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }

        Text {
            visible: entry.shortcutText !== ""
            text: entry.shortcutText
            textFormat: Text.PlainText
            font: entry.font
            color: Theme.text_muted
            verticalAlignment: Text.AlignVCenter
        }
    }
}
