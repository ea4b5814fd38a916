pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// How the tray will read: the sprite, today's tokens when on, then one pill
// per quota label, on the menu bar's colour.
Rectangle {
    id: preview
    // {showTokens, tokens, pills: [{ordinal, text, danger, dimmed}]}
    property var model: ({})

    implicitWidth: line.implicitWidth + 20
    implicitHeight: line.implicitHeight + 8
    radius: 6
    color: Theme.menubar_bg

    RowLayout {
        id: line
        anchors.centerIn: parent
        spacing: 10

        TintedSprite {
            color: Theme.text
            index: 0
            size: 16
        }
        Text {
            objectName: "preview-tokens"
            visible: preview.model.showTokens === true
            text: preview.model.tokens ?? ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.text
        }
        Repeater {
            model: preview.model.pills ?? []
            delegate: RowLayout {
                id: pill
                required property var modelData
                required property int index
                objectName: "preview-pill-" + index
                spacing: 4
                opacity: pill.modelData.dimmed ? 0.45 : 1

                Rectangle {
                    implicitWidth: 7
                    implicitHeight: 7
                    radius: 3.5
                    color: Theme.agentColor(pill.modelData.ordinal)
                }
                Text {
                    text: pill.modelData.text
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: 500
                    color: pill.modelData.danger ? Theme.danger : Theme.text
                }
            }
        }
    }
}
