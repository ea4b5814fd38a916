import QtQuick
import QtQuick.Layouts
import Lumivore

// Every design token of the current mode, for the screenshot tool: the
// colours with their names, the agent and part colours, and the number
// styles. Not reachable from the application.
Rectangle {
    id: sheet
    objectName: "token-sheet"
    width: 1200
    height: 1100
    color: Theme.bg_canvas

    component Swatch: Item {
        id: swatch
        required property string name
        required property color swatchColor
        width: 180
        height: 40
        Rectangle {
            id: chip
            width: 32
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            radius: 6
            color: swatch.swatchColor
            border.width: 1
            border.color: Theme.border
        }
        Text {
            anchors.left: chip.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: swatch.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12
            color: Theme.text_secondary
        }
    }

    component GroupTitle: Text {
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 600
        color: Theme.text
    }

    component SwatchGrid: Flow {
        id: grid
        property alias group: swatches.group
        Layout.fillWidth: true
        spacing: 4
        Repeater {
            model: TokenSwatches {
                id: swatches
            }
            delegate: Swatch {}
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        GroupTitle {
            objectName: "token-sheet-title"
            text: Theme.dark ? "Design tokens · dark" : "Design tokens · light"
            font.pixelSize: 20
        }
        SwatchGrid {
            objectName: "color-tokens"
            group: TokenSwatches.Colors
        }
        GroupTitle { text: "Agents" }
        SwatchGrid {
            objectName: "agent-colors"
            group: TokenSwatches.Agents
        }
        GroupTitle { text: "Context parts" }
        SwatchGrid {
            objectName: "context-part-colors"
            group: TokenSwatches.ContextParts
        }
        GroupTitle { text: "Token parts" }
        SwatchGrid {
            objectName: "token-part-colors"
            group: TokenSwatches.TokenParts
        }
        GroupTitle { text: "Number styles" }
        Row {
            objectName: "number-styles"
            spacing: 32
            Repeater {
                model: [
                    { size: 12, line: 17, weight: 400 },
                    { size: 14, line: 20, weight: 500 },
                    { size: 20, line: 26, weight: 500 },
                    { size: 32, line: 38, weight: 600 }
                ]
                delegate: Text {
                    required property var modelData
                    text: "1,234,567.89 万"
                    textFormat: Text.PlainText
                    font.pixelSize: modelData.size
                    font.weight: modelData.weight
                    lineHeight: modelData.line
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text
                }
            }
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
