import QtQuick
import Lumivore

// Every agent's drag preview, one under the other on the canvas.
Rectangle {
    id: sheet
    required property DragGhostSamples model

    color: Theme.bg_canvas

    Column {
        x: 24
        y: 24
        spacing: 16

        Repeater {
            model: sheet.model.count

            DragGhost {
                required property int index
                model: sheet.model.at(index)
            }
        }
    }
}
