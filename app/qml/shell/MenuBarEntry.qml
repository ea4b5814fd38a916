import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumivore

// A menu bar item showing its keystroke on the right. The keystroke is only
// shown: the window's key scope owns it, so no second shortcut exists.
MenuItem {
    id: entry
    property string shortcutText: ""

    contentItem: RowLayout {
        spacing: 24

        Text {
            Layout.fillWidth: true
            leftPadding: entry.checkable ? entry.indicator.width + entry.spacing : 0
            text: entry.text
            font: entry.font
            color: entry.enabled ? Theme.text : Theme.text_faint
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }

        Text {
            visible: entry.shortcutText !== ""
            text: entry.shortcutText
            font: entry.font
            color: Theme.text_muted
            verticalAlignment: Text.AlignVCenter
        }
    }
}
