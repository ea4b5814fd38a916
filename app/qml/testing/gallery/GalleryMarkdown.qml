import QtQuick
import QtQuick.Layouts
import Lumivore
import Lumivore.Testing

// The gallery's Markdown section: rendered answers and reports, titles with
// highlighted matches and the agents' logos, in the current mode.
Rectangle {
    id: gallery
    objectName: "gallery-markdown"
    required property GalleryMarkdownModel model
    width: 1200
    height: 840
    color: Theme.bg_canvas

    component Caption: Text {
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Theme.text_muted
    }

    component Card: Rectangle {
        radius: 10
        color: Theme.bg_raised
        border.width: 1
        border.color: Theme.border
    }

    component TitleSample: Row {
        id: sample
        property string label
        property string title
        property string query
        property real titleWidth: 780
        spacing: 16
        Caption {
            width: 160
            text: sample.label
            elide: Text.ElideRight
        }
        HighlightedText {
            width: sample.titleWidth
            height: implicitHeight
            text: sample.title
            query: sample.query
            font.pixelSize: 13
            color: Theme.text
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Caption { text: "MarkdownView" }
        Row {
            spacing: 16
            Card {
                width: 560
                height: answer.implicitHeight + 32
                MarkdownView {
                    id: answer
                    objectName: "gallery-markdown-answer"
                    x: 16
                    y: 16
                    width: parent.width - 32
                    source: gallery.model.answer
                }
            }
            Column {
                spacing: 16
                Card {
                    width: 400
                    height: report.implicitHeight + 32
                    MarkdownView {
                        id: report
                        objectName: "gallery-markdown-report"
                        x: 16
                        y: 16
                        width: parent.width - 32
                        source: gallery.model.report
                    }
                }
                Card {
                    width: 400
                    height: 56
                    MarkdownView {
                        objectName: "gallery-markdown-empty"
                        x: 16
                        y: 16
                        width: parent.width - 32
                        source: ""
                    }
                    Caption {
                        anchors.centerIn: parent
                        text: "empty source"
                    }
                }
            }
        }

        Caption { text: "HighlightedText" }
        Card {
            Layout.preferredWidth: 976
            Layout.preferredHeight: titles.implicitHeight + 24
            Column {
                id: titles
                x: 16
                y: 12
                spacing: 8
                TitleSample {
                    label: "marks"
                    title: gallery.model.markedTitle
                    query: "ignored"
                }
                TitleSample {
                    label: "query “" + gallery.model.query + "”"
                    title: gallery.model.titles.length > 0 ? gallery.model.titles[0] : ""
                    query: gallery.model.query
                }
                TitleSample {
                    label: "no match"
                    title: gallery.model.titles.length > 1 ? gallery.model.titles[1] : ""
                    query: gallery.model.query
                }
                TitleSample {
                    label: "cut at 220 px"
                    title: gallery.model.titles.length > 0 ? gallery.model.titles[0] : ""
                    query: gallery.model.query
                    titleWidth: 220
                }
                TitleSample {
                    label: "query “k”, Kelvin sign"
                    title: "5 \u212a kettle"
                    query: "k"
                }
            }
        }

        Caption { text: "AgentLogo" }
        Card {
            Layout.preferredWidth: 976
            Layout.preferredHeight: 112
            Column {
                x: 16
                y: 16
                spacing: 12
                Row {
                    spacing: 12
                    Repeater {
                        model: gallery.model.agents
                        delegate: AgentLogo {
                            required property int modelData
                            agent: modelData
                            side: 20
                        }
                    }
                }
                Row {
                    spacing: 12
                    Repeater {
                        model: gallery.model.agents
                        delegate: AgentLogo {
                            required property int modelData
                            agent: modelData
                            side: 44
                        }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }
    }
}
