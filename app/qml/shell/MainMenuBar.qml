import QtQuick
import QtQuick.Controls
import QtQml.Models
import Lumivore

// The application menu bar, six menus bound to the menu bar model; a chosen
// item goes back to the model, which dispatches it in this window.
MenuBar {
    id: bar
    objectName: "menu-bar"

    // The menus' items are made once the window has shown its first frame,
    // or when a menu opens before that: the first frame shows only titles.
    property bool itemsMade: false
    property bool watching: false

    function watchWindow() {
        const shown = bar.Window.window;
        if (bar.itemsMade || bar.watching || !shown)
            return;
        bar.watching = true;
        shown.frameSwapped.connect(bar.framed);
    }
    // On a later turn: the frame is shown first.
    function framed() {
        bar.Window.window.frameSwapped.disconnect(bar.framed);
        Qt.callLater(() => bar.itemsMade = true);
    }
    Window.onWindowChanged: bar.watchWindow()
    Component.onCompleted: bar.watchWindow()

    delegate: MenuBarItem {
        id: heading
        contentItem: Text {
            text: heading.text
            textFormat: Text.PlainText
            font: heading.font
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitWidth: 40
            implicitHeight: 28
            color: heading.highlighted ? Theme.bg_hover : "transparent"
        }
    }

    background: Rectangle {
        implicitHeight: 28
        color: Theme.menubar_bg
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
    }

    Instantiator {
        model: Root.menuBar.menus
        onObjectAdded: (index, menu) => bar.insertMenu(index, menu)
        onObjectRemoved: (index, menu) => bar.removeMenu(menu)

        delegate: Menu {
            id: menu
            required property var modelData
            required property int index
            readonly property int menuIndex: index
            title: modelData.title
            // As wide as its widest entry: the style's menu is 200 px and
            // cut longer entries.
            width: {
                let widest = 200;
                for (let i = 0; i < menu.count; ++i) {
                    const item = menu.itemAt(i);
                    if (item) widest = Math.max(widest, item.implicitWidth);
                }
                return widest + menu.leftPadding + menu.rightPadding;
            }
            readonly property bool ticks: menu.modelData.items.some(item => item.checkable)
            onAboutToShow: bar.itemsMade = true // qmllint disable unqualified

            Instantiator {
                active: bar.itemsMade // qmllint disable unqualified
                model: menu.modelData.items
                onObjectAdded: (index, item) => menu.insertItem(index, item)
                onObjectRemoved: (index, item) => menu.removeItem(item)

                delegate: MenuBarEntry {
                    required property var modelData
                    required property int index
                    // The outer menu is gone first while the bar is torn down. Qt 6.4's
                    // lint types the delegate's id as its base Menu, without menuIndex.
                    objectName: menu ? "menu-item-" + menu.menuIndex + "-" + index : "" // qmllint disable type
                    separator: modelData.separator
                    text: modelData.title
                    shortcutText: modelData.shortcut
                    tickable: modelData.checkable
                    indented: menu.ticks // qmllint disable type
                    checked: modelData.checked
                    // After the menu has closed, so the focus is back on the
                    // input or view the choice is for.
                    onTriggered: {
                        const at = index;
                        Qt.callLater(() => Root.menuBar.trigger(bar.Window.window, menu.menuIndex, at));
                    }
                }
            }
        }
    }
}
