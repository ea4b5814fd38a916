import QtQuick
import QtQuick.Layouts
import Lumivore
import Lumivore.Testing

// One session of the demo data as a clickable table row.
TableRow {
    id: sessionRow
    required property CardSamples samples
    required property int row
    required property TableColumns columns

    objectName: "session-" + row
    clickable: true
    TableCell {
        columns: sessionRow.columns
        column: 0
        TitleLine {
            Layout.fillWidth: true
            title: sessionRow.samples.title(sessionRow.row)
            dotColor: Theme.agentColor(sessionRow.samples.agent(sessionRow.row))
        }
    }
    TableCell {
        columns: sessionRow.columns
        column: 1
        TruncatedText {
            Layout.fillWidth: true
            text: sessionRow.samples.agentName(sessionRow.row)
            font.pixelSize: 14
            color: Theme.text_secondary
        }
    }
    TableCell {
        columns: sessionRow.columns
        column: 2
        Text {
            text: sessionRow.samples.tokensText(sessionRow.row)
            textFormat: Text.PlainText
            font: Styles.num14Medium
            color: Theme.text
        }
    }
    TableCell {
        columns: sessionRow.columns
        column: 3
        Text {
            text: sessionRow.samples.costText(sessionRow.row)
            textFormat: Text.PlainText
            font: Styles.num14Medium
            color: Theme.text_secondary
        }
    }
}
