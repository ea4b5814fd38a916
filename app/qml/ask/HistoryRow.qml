import QtQuick
import Lumivore

// One asked question: the avatar, the question wrapping beside it, and the
// answer card below, lined up with the question's text. Positioned rather
// than laid out: a wrapping text's height follows the width it is given.
Column {
    id: row
    required property AskView view
    required property int index
    required property string question
    required property int entryState
    required property string runningText
    required property string error
    required property string meta
    required property bool copied
    required property string markdown
    required property AskSourceModel sources
    required property string footer
    required property bool hasSources

    spacing: 8

    Item {
        width: row.width
        height: Math.max(avatar.height, question.y + question.height)

        Rectangle {
            id: avatar
            width: 24
            height: 24
            radius: 12
            color: Theme.bg_subtle
            Icon {
                anchors.centerIn: parent
                name: "user"
                size: 14
                color: Theme.text_muted
            }
        }
        Text {
            id: question
            objectName: "question-" + row.index
            x: 34
            y: 2
            width: parent.width - 34
            text: row.question
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            font.weight: 600
            lineHeight: 20
            lineHeightMode: Text.FixedHeight
            color: Theme.text
        }
    }
    AnswerCard {
        x: 34
        width: row.width - 34
        view: row.view
        index: row.index
        entryState: row.entryState
        runningText: row.runningText
        error: row.error
        meta: row.meta
        copied: row.copied
        markdown: row.markdown
        sources: row.sources
        footer: row.footer
        hasSources: row.hasSources
    }
}
