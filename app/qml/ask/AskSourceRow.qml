import QtQuick
import QtQuick.Layouts
import Lumivore

// One listed source: its number, the session's title after the agent's
// dot, the project and the time; a click opens that session.
TableRow {
    id: source
    required property TableColumns columns
    required property AskView view
    required property int entry
    required property int index
    required property string number
    required property string label
    required property string title
    required property string project
    required property string time
    required property int agent

    objectName: "src-" + entry + "-" + number
    clickable: true

    TableCell {
        columns: source.columns
        column: 0
        Text {
            text: source.label
            textFormat: Text.PlainText
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
    }
    TableCell {
        columns: source.columns
        column: 1
        TitleLine {
            objectName: "src-title"
            Layout.fillWidth: true
            title: source.title
            dotColor: Theme.agentColor(source.agent)
        }
    }
    TableCell {
        columns: source.columns
        column: 2
        TruncatedText {
            objectName: "src-project"
            Layout.fillWidth: true
            text: source.project
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
            HoverHandler {
                id: projectHover
            }
            PlainToolTip {
                text: source.project
                visible: projectHover.hovered
            }
        }
    }
    TableCell {
        columns: source.columns
        column: 3
        Text {
            text: source.time
            textFormat: Text.PlainText
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
    }
    TapHandler {
        onTapped: source.view.openSource(source.entry, source.index)
    }
}
