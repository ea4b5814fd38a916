import QtQuick
import QtQuick.Layouts
import Lumivore

// One day or week of the list: the date with its hint (and the report mark
// on a day), the tokens; below, the counts with the cost or the change.
ListRow {
    id: row
    required property var modelData
    property bool week: false
    signal clicked()
    signal menu(point point)

    objectName: (week ? "week-" : "day-") + modelData.index
    rowHeight: 60
    selected: modelData.selected

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            Layout.minimumWidth: 0
            text: row.week ? row.modelData.span : row.modelData.date
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 14
            font.weight: 500
            lineHeight: 21
            lineHeightMode: Text.FixedHeight
            color: Theme.text
        }
        Text {
            visible: text !== ""
            text: row.modelData.hint
            textFormat: Text.PlainText
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
        Icon {
            objectName: "day-report-mark"
            visible: !row.week && row.modelData.report === true
            name: "file-text"
            size: 14
            color: Theme.text_muted
        }
        Item {
            Layout.fillWidth: true
        }
        Text {
            text: row.modelData.tokens
            textFormat: Text.PlainText
            font: Styles.num14Medium
            lineHeight: 20
            lineHeightMode: Text.FixedHeight
            color: Theme.text
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: row.week ? row.modelData.prompts : row.modelData.counts
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Styles.num12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
        Text {
            visible: !row.week
            text: row.week ? "" : row.modelData.cost
            textFormat: Text.PlainText
            font: Styles.num12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
        ChangeText {
            visible: row.week && row.modelData.hasPrevious === true
            current: row.week ? row.modelData.current : 0
            previous: row.week ? row.modelData.previous : 0
        }
    }

    // Over the whole row, not only its lines.
    Item {
        parent: row
        width: row.width
        height: row.height
        TapHandler {
            acceptedButtons: Qt.LeftButton // qmllint disable type
            onTapped: row.clicked()
        }
        TapHandler {
            id: rightPress
            acceptedButtons: Qt.RightButton // qmllint disable type
            onPressedChanged: if (rightPress.pressed) row.menu(rightPress.point.position) // qmllint disable
        }
    }
}
