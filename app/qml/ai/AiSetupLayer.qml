pragma ComponentBehavior: Bound
import QtQuick
import Lumivore

// The set-up dialog's place in the overlay layer: shown while the
// controller has one, with the keyboard focus.
Loader {
    id: slot
    readonly property AiSetupModel dialog: Root.aiSetup ? Root.aiSetup.dialog : null

    objectName: "ai-setup-slot"
    active: dialog !== null
    sourceComponent: AiSetupDialog {
        dialog: slot.dialog
    }
    focus: true
    onLoaded: slot.forceActiveFocus()
}
