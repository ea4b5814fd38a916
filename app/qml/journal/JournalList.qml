pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The list column: the band, the title with the day/week switch, the hint,
// and the rows. ↑/↓, ⏎ and the report menu's choices reach the model
// through its "List" key context while the column has the keyboard.
KeyScope {
    id: column
    objectName: "journal-list"
    required property Journal model

    keyContext: KeyContext.List
    handler: column.model // qmllint disable
    activeFocusOnTab: true
    implicitWidth: 240

    // The window's focus cycle: the journal is its pane on this page.
    property Workbench workbench: null
    readonly property bool wanted: column.workbench !== null && column.workbench.focusedPane === 4
    onWantedChanged: if (column.wanted && !column.activeFocus) column.forceActiveFocus()
    onActiveFocusChanged: if (column.activeFocus && column.workbench !== null && !column.wanted) column.workbench.setFocusedPane(4)

    Rectangle {
        anchors.fill: parent
        color: Theme.bg_pane
    }
    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.border
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            spacing: 10

            PaneBand {
                band: "journal-band"
                Layout.fillWidth: true
                Layout.bottomMargin: -10
                implicitHeight: 32
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 28
                spacing: 8
                Text {
                    text: "每日回顾"
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: 600
                    lineHeight: 28
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text
                }
                Item {
                    Layout.fillWidth: true
                }
                SegmentedControl {
                    name: "journal-mode"
                    compact: true
                    options: [{ value: 0, label: "按日" }, { value: 1, label: "按周" }]
                    selected: column.model.mode
                    onPicked: value => column.model.setMode(value)
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: -4
                text: column.model.listHint
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                lineHeight: 17
                lineHeightMode: Text.FixedHeight
                color: Theme.text_muted
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.border
        }
        Flickable {
            id: rows
            objectName: "journal-rows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            clip: true
            contentWidth: width
            contentHeight: rowColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: rowColumn
                width: rows.width
                Repeater {
                    model: column.model.mode === 0 ? column.model.dayRows : column.model.weekRows
                    delegate: JournalRow {
                        id: entry
                        width: rowColumn.width
                        week: column.model.mode === 1
                        focused: column.activeFocus
                        onClicked: {
                            column.forceActiveFocus()
                            if (entry.week)
                                column.model.clickWeek(entry.modelData.index)
                            else
                                column.model.clickDay(entry.modelData.index)
                        }
                        onMenu: point => {
                            column.forceActiveFocus()
                            column.model.rowMenu(entry.modelData.index, entry, point)
                        }
                    }
                }
            }
        }
    }
}
