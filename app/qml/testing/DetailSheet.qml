import QtQuick
import Lumivore
import Lumivore.Testing

// The detail pane alone over a demo workbench, as a window 560 px wider
// than the sheet holds it.
Rectangle {
    id: sheet
    property DetailSamples model: null
    color: Theme.bg_canvas

    DetailPane {
        anchors.fill: parent
        workbench: sheet.model ? sheet.model.workbench : null
        detail: sheet.model && sheet.model.workbench ? sheet.model.workbench.detail : null
        ai: sheet.model ? sheet.model.ai : null
        windowWidth: sheet.width + 560
    }
}
