pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumivore

// A select with a search field: a click on the box opens or closes the
// list; the search field takes the focus; up and down move the highlight,
// enter or a click confirms; Escape closes without a pick and gives the
// focus back to the box, and with the list closed passes on. Closing puts
// the highlight back on the marked entry.
FocusScope {
    id: select
    property alias items: filterModel.items
    // The marked entry's index into `items`, -1 for none.
    property alias marked: filterModel.marked
    property string placeholder: "请选择…"
    property string searchPlaceholder: "搜索"
    readonly property bool opened: popup.opened
    readonly property int highlight: filterModel.highlight
    readonly property SelectFilterModel filter: filterModel
    signal confirmed(string label, int index)

    function toggle() {
        if (popup.opened)
            popup.close();
        else
            popup.open();
    }
    // Types into the search field (the gallery and tests use it).
    function setSearch(text) {
        search.text = text;
        filterModel.query = text;
    }
    function confirmRow(row) {
        const index = filterModel.sourceIndex(row);
        if (index < 0)
            return;
        const label = filterModel.label(row);
        popup.close();
        select.confirmed(label, index);
    }

    implicitWidth: 240
    implicitHeight: 30
    activeFocusOnTab: true

    SelectFilterModel {
        id: filterModel
    }

    InputFrame {
        id: box
        objectName: select.objectName + "-box"
        anchors.fill: parent
        focused: select.activeFocus || popup.opened
        focus: true

        TruncatedText {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.minimumWidth: 0
            Layout.leftMargin: 10
            text: filterModel.marked >= 0 && filterModel.marked < filterModel.items.length ? filterModel.items[filterModel.marked]
                                                                             : select.placeholder
            font.pixelSize: 13
            color: filterModel.marked >= 0 ? Theme.text : Theme.text_muted
        }
        Icon {
            Layout.rightMargin: 8
            name: "chevron-down"
            size: 14
            color: Theme.text_muted
        }
    }
    Pointer {
        onClicked: {
            box.forceActiveFocus();
            select.toggle();
        }
    }

    Popup {
        id: popup
        objectName: select.objectName + "-popup"
        y: select.height + 4
        width: select.width
        padding: 4
        closePolicy: Popup.CloseOnPressOutsideParent
        focus: true
        onOpened: {
            filterModel.resetHighlight();
            search.forceActiveFocus();
        }
        onClosed: {
            search.text = "";
            filterModel.query = "";
            filterModel.resetHighlight();
            box.forceActiveFocus();
        }
        background: Rectangle {
            radius: 8
            color: Theme.bg_raised
            border.width: 1
            border.color: Theme.border
        }
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 4
            TextField {
                id: search
                objectName: select.objectName + "-search"
                Layout.fillWidth: true
                placeholderText: select.searchPlaceholder
                placeholderTextColor: Theme.text_muted
                color: Theme.text
                font.pixelSize: 13
                // A caret of our own, which does not blink: a picture of the
                // open list is the same whenever it is taken.
                cursorDelegate: Rectangle {
                    width: 1
                    color: Theme.text
                    visible: search.cursorVisible
                }
                background: Rectangle {
                    radius: 6
                    color: Theme.bg_subtle
                    border.width: 1
                    border.color: Theme.border
                }
                onTextEdited: filterModel.query = text
                Keys.onUpPressed: filterModel.moveHighlight(-1)
                Keys.onDownPressed: filterModel.moveHighlight(1)
                Keys.onReturnPressed: select.confirmRow(filterModel.highlight)
                Keys.onEnterPressed: select.confirmRow(filterModel.highlight)
                Keys.onEscapePressed: popup.close()
            }
            ListView {
                id: list
                objectName: select.objectName + "-list"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 240)
                clip: true
                model: filterModel
                currentIndex: filterModel.highlight
                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string label
                    required property bool marked
                    objectName: select.objectName + "-option-" + index
                    width: ListView.view.width
                    height: 28
                    radius: 6
                    color: index === filterModel.highlight ? Theme.bg_hover : "transparent"
                    TruncatedText {
                        anchors.left: parent.left
                        anchors.right: check.left
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.label
                        font.pixelSize: 13
                        color: Theme.text
                    }
                    Icon {
                        id: check
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.marked ? "check" : ""
                        size: 14
                        color: Theme.accent
                    }
                    Pointer {
                        onClicked: select.confirmRow(row.index)
                    }
                    HoverHandler {
                        onHoveredChanged: if (hovered) filterModel.setHighlight(row.index)
                    }
                }
            }
        }
    }
}
