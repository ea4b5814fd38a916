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
    // Optional, per entry: an agent logo (its ordinal, -1 for none), a muted
    // text after the label, and whether the label is in `monoFont`.
    property var logos: []
    property var details: []
    property var monoItems: []
    property font monoFont
    // Offers to clear the marked entry: a cross in the box that emits
    // `cleared`.
    property bool clearable: false

    function logoAt(entry) {
        return entry >= 0 && entry < logos.length ? logos[entry] : -1;
    }
    function detailAt(entry) {
        return entry >= 0 && entry < details.length ? details[entry] : "";
    }
    function monoAt(entry) {
        return entry >= 0 && entry < monoItems.length && monoItems[entry] === true;
    }
    function familyAt(entry) {
        return entry >= 0 && entry < monoItems.length && monoItems[entry] ? monoFont.family
                                                                              : Qt.application.font.family;
    }
    readonly property bool opened: popup.opened
    readonly property int highlight: filterModel.highlight
    readonly property SelectFilterModel filter: filterModel
    signal confirmed(string label, int index)
    signal cleared()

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

        AgentLogo {
            readonly property int ordinal: select.logoAt(filterModel.marked)
            Layout.leftMargin: 10
            Layout.rightMargin: 8
            visible: ordinal >= 0
            agent: Math.max(ordinal, 0)
            side: 14
        }
        TruncatedText {
            id: boxLabel
            objectName: select.objectName + "-box-label"
            Layout.preferredWidth: fitWidth
            Layout.minimumWidth: 0
            Layout.leftMargin: select.logoAt(filterModel.marked) >= 0 ? 0 : 10
            font.family: select.familyAt(filterModel.marked)
            text: filterModel.marked >= 0 && filterModel.marked < filterModel.items.length ? filterModel.items[filterModel.marked]
                                                                             : select.placeholder
            font.pixelSize: select.monoAt(filterModel.marked) ? 12 : 13
            color: filterModel.marked >= 0 ? Theme.text : Theme.text_muted
            HoverHandler {
                id: boxLabelHover
            }
            PlainToolTip {
                text: boxLabel.text
                visible: boxLabel.truncated && boxLabelHover.hovered
            }
        }
        // The marked entry's muted text, as its row in the list shows it.
        Text {
            objectName: select.objectName + "-box-detail"
            Layout.leftMargin: 6
            visible: text.length > 0
            text: select.detailAt(filterModel.marked)
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.text_muted
        }
        Item {
            Layout.fillWidth: true
        }
        Item {
            visible: clearButton.visible
            Layout.preferredWidth: clearButton.width + 4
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
    Item {
        id: clearButton
        objectName: select.objectName + "-clear"
        visible: select.clearable && filterModel.marked >= 0
        anchors.right: parent.right
        anchors.rightMargin: 26
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        Icon {
            anchors.centerIn: parent
            name: "x"
            size: 12
            color: clearPointer.hovered ? Theme.text : Theme.text_muted
        }
        Pointer {
            id: clearPointer
            onClicked: select.cleared()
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
                    Row {
                        readonly property int entry: filterModel.sourceIndex(row.index)
                        id: content
                        readonly property int ordinal: select.logoAt(entry)
                        readonly property string detail: select.detailAt(entry)
                        anchors.left: parent.left
                        anchors.right: check.left
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: content.ordinal >= 0 ? 8 : 6
                        AgentLogo {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: content.ordinal >= 0
                            agent: Math.max(content.ordinal, 0)
                            side: 14
                        }
                        TruncatedText {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, content.width - (content.ordinal >= 0 ? 22 : 0)
                                            - (content.detail.length > 0 ? detailText.implicitWidth + 6 : 0))
                            text: row.label
                            font.family: select.familyAt(content.entry)
                            font.pixelSize: select.monoAt(content.entry) ? 12 : 13
                            color: Theme.text
                        }
                        Text {
                            id: detailText
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            visible: content.detail.length > 0
                            text: content.detail
                            font.pixelSize: 12
                            color: Theme.text_muted
                        }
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
