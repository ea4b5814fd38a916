import QtQuick
import QtQuick.Layouts
import Lumivore

// Every design token of the current mode, for the screenshot tool: the
// colours with their names, the agent and part colours, the number styles,
// tinted icons and sprite frames, a box rounded on two corners and the two
// shadows. Not reachable from the application.
Rectangle {
    id: sheet
    objectName: "token-sheet"
    width: 1280
    height: 1800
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
                    { font: Styles.num12, line: Styles.num12LineHeight },
                    { font: Styles.num14Medium, line: Styles.num14MediumLineHeight },
                    { font: Styles.num20Medium, line: Styles.num20MediumLineHeight },
                    { font: Styles.num32Semibold, line: Styles.num32SemiboldLineHeight }
                ]
                delegate: Text {
                    required property var modelData
                    text: "1,234,567.89 万"
                    textFormat: Text.PlainText
                    font: modelData.font
                    lineHeight: modelData.line
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text
                }
            }
        }
        GroupTitle { text: "Icons" }
        Row {
            objectName: "tinted-icons"
            spacing: 12
            Repeater {
                model: ["check", "chevron-down", "info", "loader-circle", "square-terminal", "download",
                        "search", "star-fill", "triangle-alert", "circle-x", "copy", "settings"]
                delegate: Icon {
                    required property string modelData
                    required property int index
                    name: modelData
                    color: index % 3 === 0 ? Theme.accent : index % 3 === 1 ? Theme.text_secondary : Theme.danger
                    size: 20
                }
            }
        }
        GroupTitle { text: "Sprite frames" }
        Row {
            objectName: "sprite-frames"
            spacing: 2
            Repeater {
                model: 27
                delegate: TintedSprite {
                    required property int modelData
                    color: Theme.agentColor(modelData % 12)
                    index: modelData
                    size: 40
                }
            }
        }
        GroupTitle { text: "Radii and shadows" }
        Item {
            objectName: "boxes"
            Layout.fillWidth: true
            Layout.preferredHeight: 120
            RoundedBox {
                objectName: "top-rounded-box"
                x: 0
                y: 8
                width: 200
                height: 96
                color: Theme.bg_subtle
                borderColor: Theme.border_strong
                topLeftRadius: 12
                topRightRadius: 12
                borderLeft: 1
                borderTop: 1
                borderRight: 1
                borderBottom: 1
            }
            Shadow {
                target: smallBox
                token: "shadow_sm"
                radius: smallBox.radius
            }
            Rectangle {
                id: smallBox
                objectName: "shadow-sm-box"
                x: 240
                y: 8
                width: 200
                height: 96
                radius: 8
                color: Theme.bg_raised
            }
            Shadow {
                target: mediumBox
                token: "shadow_md"
                radius: mediumBox.radius
            }
            Rectangle {
                id: mediumBox
                objectName: "shadow-md-box"
                x: 480
                y: 8
                width: 200
                height: 96
                radius: 8
                color: Theme.bg_raised
            }
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
