pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The card under one question: running with the spinner, failed with the
// error and "重试", or answered with the Markdown, its cited sources and
// what was searched.
AiHeader {
    id: card
    required property AskView view
    required property int index
    required property int entryState
    required property string error
    required property string meta
    required property bool copied
    required property string markdown
    required property AskSourceModel sources
    required property string footer
    required property bool hasSources
    readonly property bool failed: entryState === 1
    readonly property bool answered: entryState === 2

    objectName: "answer-" + index
    baseId: "answer-" + index
    title: view.answerTitle
    detail: answered ? meta : ""

    trailing: [
        Btn {
            objectName: "retry-" + card.index
            visible: card.failed
            icon: "rotate-cw"
            label: card.view.retryLabel
            small: true
            disabled: card.view.asking
            onClicked: card.view.retry(card.index)
        },
        Btn {
            objectName: "copy-" + card.index
            visible: card.answered
            icon: card.copied ? "check" : "copy"
            label: card.copied ? card.view.copiedLabel : card.view.copyLabel
            small: true
            success: card.copied
            onClicked: card.view.copyAnswer(card.index)
        }
    ]

    showsBody: failed || answered

    // One body item, as high as the state's part: the card's body slot
    // measures its children whether shown or not.
    Item {
        width: parent.width
        height: card.failed ? failedBody.implicitHeight : card.answered ? answeredBody.implicitHeight : 0

        Item {
            id: failedBody
            visible: card.failed
            width: parent.width
            implicitHeight: Math.max(art.height, errorText.height)

            Illustration {
                id: art
                kind: 6
                size: 36
            }
            Icon {
                x: art.width + 12
                y: 2
                name: "circle-x"
                size: 14
                color: Theme.danger
            }
            Text {
                id: errorText
                objectName: "answer-error-" + card.index
                x: art.width + 12 + 14 + 6
                width: parent.width - x
                text: card.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                lineHeight: 17
                lineHeightMode: Text.FixedHeight
                color: Theme.danger
            }
        }

        Column {
            id: answeredBody
            visible: card.answered
            width: parent.width
            spacing: 0

            MarkdownView {
                id: answerText
                objectName: "answer-md-" + card.index
                width: parent.width
                source: card.markdown
                lineHeight: 1.65
                handlesLinks: true
                onLinkClicked: link => card.view.openCiteLink(card.index, link, answerText)
            }
            Item {
                visible: card.hasSources
                width: parent.width
                height: visible ? 8 : 0
            }
            ColumnLayout {
                visible: card.hasSources
                width: parent.width
                spacing: 0

                TableColumns {
                    id: columns
                    ColumnPlan { kind: 1; width: 28 }
                    ColumnPlan { kind: 0 }
                    ColumnPlan { kind: 1; width: 120 }
                    ColumnPlan { kind: 1; width: 96; rightAlign: true }
                }
                FootnoteRow {
                    Layout.fillWidth: true
                    columns: columns
                    texts: card.view.sourceHeaders
                }
                Repeater {
                    model: card.sources
                    delegate: AskSourceRow {
                        Layout.fillWidth: true
                        columns: columns
                        entry: card.index
                        view: card.view
                    }
                }
            }
            Item {
                width: parent.width
                height: 10
            }
            Text {
                objectName: "answer-footer-" + card.index
                width: parent.width
                text: card.footer
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                lineHeight: 17
                lineHeightMode: Text.FixedHeight
                color: Theme.text_muted
            }
        }
    }
}
