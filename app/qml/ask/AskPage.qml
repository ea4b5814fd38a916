pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The ask page: the band, the title and how answers are made, then the
// scrolling body with the question row, the examples while nothing was
// asked, and every asked question with its answer, newest first.
Rectangle {
    id: page
    objectName: "ask-page"
    required property AskView model

    color: Theme.bg_canvas
    onVisibleChanged: page.model.shown = page.visible
    Component.onCompleted: page.model.shown = page.visible

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            // Qt 6.4's type descriptions lack Layout.alignment's type and the Qt enums.
            Layout.alignment: Qt.AlignHCenter // qmllint disable type
            Layout.fillWidth: true
            Layout.maximumWidth: 772
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 12
            spacing: 4

            PaneBand {
                band: "ask-band"
                Layout.fillWidth: true
                Layout.bottomMargin: -4
                implicitHeight: 32
            }
            Text {
                objectName: "ask-title"
                Layout.fillWidth: true
                Layout.preferredHeight: 28
                text: page.model.title
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.weight: 600
                lineHeight: 30
                lineHeightMode: Text.FixedHeight
                verticalAlignment: Text.AlignVCenter
                color: Theme.text
            }
            Text {
                objectName: "ask-explanation"
                Layout.fillWidth: true
                text: page.model.explanation
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                lineHeight: 17
                lineHeightMode: Text.FixedHeight
                color: Theme.text_muted
            }
        }

        Flickable {
            id: body
            objectName: "ask"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            clip: true
            contentWidth: width
            contentHeight: content.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: content
                x: Math.max(24, (body.width - width) / 2)
                width: Math.max(0, Math.min(body.width - 48, 772))
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    InputFrame {
                        objectName: "ask-input-frame"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 36
                        focused: input.activeFocus

                        Icon {
                            Layout.leftMargin: 12
                            name: "search"
                            size: 14
                            color: Theme.text_muted
                        }
                        // A bare input: the styled field's placeholder is not
                        // plain text; this one draws its own.
                        TextInput {
                            id: input
                            objectName: "ask-input"
                            Layout.fillWidth: true
                            Layout.leftMargin: 8
                            Layout.rightMargin: 12
                            text: page.model.inputText
                            color: Theme.text
                            font.pixelSize: 14
                            clip: true
                            selectByMouse: true
                            onTextEdited: page.model.inputText = input.text
                            // Enter, with Ctrl or without; not the one that
                            // confirms an input-method composition.
                            Keys.onPressed: event => {
                                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                        && !input.inputMethodComposing) {
                                    page.model.submit()
                                    event.accepted = true
                                }
                            }

                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                visible: input.text.length === 0 && !input.inputMethodComposing
                                text: page.model.placeholder
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: input.font
                                color: Theme.text_muted
                            }
                        }
                    }
                    Btn {
                        objectName: "ask-go"
                        kind: 0
                        label: page.model.goLabel
                        disabled: page.model.asking
                        onClicked: page.model.submit()
                    }
                }

                Column {
                    objectName: "ask-empty"
                    visible: page.model.empty
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    spacing: 0

                    EmptyState {
                        anchors.horizontalCenter: parent.horizontalCenter
                        // Without the state's own padding below.
                        height: implicitHeight - 24
                        kind: 1
                        title: page.model.emptyTitle
                    }
                    Column {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 6
                        Repeater {
                            model: page.model.examples
                            delegate: Link {
                                id: example
                                required property int index
                                required property string modelData
                                objectName: "example-" + index
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: modelData
                                font.pixelSize: 14
                                lineHeight: 21
                                lineHeightMode: Text.FixedHeight
                                onClicked: page.model.askExample(example.index)
                            }
                        }
                    }
                }

                Repeater {
                    model: page.model.history
                    delegate: HistoryRow {
                        Layout.fillWidth: true
                        view: page.model
                    }
                }
            }
        }
    }
}
