import QtQuick
import Lumivore
import Lumivore.Testing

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

            delegate: DragGhost {
                required property int index
                // Qt 6.4 loses the sheet's id inside this delegate.
                source: sheet.model.at(index) // qmllint disable unqualified
            }
        }
    }
}
