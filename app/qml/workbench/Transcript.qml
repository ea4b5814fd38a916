import QtQuick
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Lumivore

// The conversation: one row per transcript entry, each kind its own
// delegate in the common row frame. Rows are measured as they come into
// view; a reveal scrolls to its row.
ListView {
    id: list
    objectName: "transcript"
    property SessionDetail detail: null
    property Workbench workbench: null

    clip: true
    topMargin: 8
    bottomMargin: 8
    cacheBuffer: detail ? detail.cacheBuffer : 0
    // Rows scrolled out serve the rows coming in of their kind.
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
    model: detail ? detail.transcript : null
    function scrollTo(row: int) { list.positionViewAtIndex(row, ListView.Beginning) }
    // Each open makes a new detail: its first row to show, then its reveals.
    onDetailChanged: follow()
    Component.onCompleted: follow()
    function follow() {
        if (!list.detail) return
        list.detail.scrollToRow.connect(list.scrollTo)
        if (list.detail.revealRow >= 0) list.scrollTo(list.detail.revealRow)
    }

    delegate: DelegateChooser {
        role: "kind"

        // A prompt: plain text on bg_subtle with an ink rule, its time.
        DelegateChoice {
            roleValue: 0
            TranscriptRow {
                id: user
                required property string text
                required property string time
                width: ListView.view.width
                Rectangle {
                    width: parent.width
                    height: prompt.implicitHeight + 16
                    radius: 8
                    color: Theme.bg_subtle
                    Rectangle {
                        width: 2
                        height: parent.height
                        color: Theme.ink
                    }
                    Text {
                        id: prompt
                        x: 12
                        y: 8
                        width: parent.width - 100
                        text: user.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 14
                        lineHeight: 21
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.top: parent.top
                        anchors.topMargin: 8
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        text: user.time
                        font: Styles.num12
                        color: Theme.text_muted
                    }
                }
            }
        }
        // A reply, as Markdown.
        DelegateChoice {
            roleValue: 1
            TranscriptRow {
                id: reply
                required property string text
                required property real seq
                width: ListView.view.width
                MarkdownView {
                    objectName: "md-" + reply.seq
                    width: parent.width
                    source: reply.text
                }
            }
        }
        // Thinking: a header that opens the whole text.
        DelegateChoice {
            roleValue: 2
            TranscriptRow {
                id: thinking
                required property int index
                required property string text
                required property string summary
                required property bool expanded
                width: ListView.view.width
                Column {
                    width: parent.width
                    spacing: 4
                    Item {
                        objectName: "think-" + thinking.index
                        width: parent.width
                        height: 17
                        RowLayout {
                            anchors.fill: parent
                            spacing: 6
                            Icon {
                                name: thinking.expanded ? "chevron-down" : "chevron-right"
                                size: 14
                                color: Theme.text_muted
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: "思考"
                                font.pixelSize: 12
                                font.italic: true
                                color: Theme.text_muted
                            }
                            TruncatedText {
                                Layout.fillWidth: true
                                Layout.minimumWidth: 0
                                visible: !thinking.expanded
                                text: thinking.summary
                                font.pixelSize: 12
                                color: Theme.text_muted
                            }
                            Item {
                                Layout.fillWidth: true
                                visible: thinking.expanded
                            }
                        }
                        Pointer {
                            onClicked: list.workbench.spliceTranscript(thinking.index) // qmllint disable unqualified
                        }
                    }
                    Text {
                        visible: thinking.expanded
                        width: parent.width
                        leftPadding: 20
                        text: thinking.expanded ? thinking.text : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        font.italic: true
                        lineHeight: 17
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text_muted
                    }
                }
            }
        }
        // A tool group: its summary row, the pairs once opened.
        DelegateChoice {
            roleValue: 3
            TranscriptRow {
                id: tools
                required property int index
                required property string summary
                required property int failures
                required property string failuresText
                required property bool expanded
                required property var pairs
                width: ListView.view.width
                Rectangle {
                    objectName: "tools-" + tools.index
                    width: parent.width
                    height: toolColumn.implicitHeight + 2
                    radius: 6
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.border
                    Column {
                        id: toolColumn
                        x: 1
                        y: 1
                        width: parent.width - 2
                        SummaryRow {
                            width: parent.width
                            expanded: tools.expanded
                            summary: tools.summary
                            failures: tools.failures
                            failuresText: tools.failuresText
                            onClicked: list.workbench.spliceTranscript(tools.index) // qmllint disable unqualified
                        }
                        Repeater {
                            model: tools.pairs
                            delegate: ToolPairBlock {
                                required property var modelData
                                required property int index
                                width: toolColumn.width // qmllint disable unqualified
                                pair: modelData
                                position: index
                                monoFont: list.detail.monoFont // qmllint disable unqualified
                                onLoadFull: seq => list.workbench.loadFullText(seq) // qmllint disable unqualified
                                onCopyFull: seq => list.workbench.copyFullText(seq) // qmllint disable unqualified
                            }
                        }
                    }
                }
            }
        }
        // A system line.
        DelegateChoice {
            roleValue: 4
            TranscriptRow {
                id: system
                required property string text
                width: ListView.view.width
                Text {
                    width: parent.width
                    text: system.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    lineHeight: 17
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text_muted
                }
            }
        }
        // A compaction marker.
        DelegateChoice {
            roleValue: 5
            TranscriptRow {
                width: ListView.view.width
                RowLayout {
                    width: parent.width
                    spacing: 10
                    Rectangle {
                        Layout.fillWidth: true
                        height: 1
                        color: Theme.border
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: "上下文已压缩"
                        font.pixelSize: 12
                        color: Theme.text_muted
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        height: 1
                        color: Theme.border
                    }
                }
            }
        }
        // A folded turn: one summary row that opens it.
        DelegateChoice {
            roleValue: 6
            TranscriptRow {
                id: turn
                required property int index
                required property string summary
                required property var preview
                width: ListView.view.width
                Rectangle {
                    objectName: "fold-" + turn.index
                    width: parent.width
                    height: 32
                    radius: 6
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.border
                    SummaryRow {
                        x: 1
                        y: 1
                        width: parent.width - 2
                        summary: turn.summary
                        preview: turn.preview === undefined ? "" : turn.preview
                        onClicked: list.workbench.spliceTranscript(turn.index) // qmllint disable unqualified
                    }
                }
            }
        }
    }
}
