import QtQuick
import Lumivore
import Lumivore.Testing

// The context tab's body as the detail pane holds it, over a demo
// session, for the screenshot tool.
Rectangle {
    id: sheet
    required property ContextSamples model

    color: Theme.bg_canvas

    ContextView {
        anchors.fill: parent
        detail: sheet.model.detail
    }
}
