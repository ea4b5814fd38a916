import QtQuick
import Lumivore

// The set-up dialog's place in the overlay layer: shown while the
// controller has one, with the keyboard focus.
Loader {
    id: slot
    readonly property AiSetupModel dialog: Root.aiSetup ? Root.aiSetup.dialog : null

    objectName: "ai-setup-slot"
    active: dialog !== null
    // Not a bound component: Qt 6.4 refuses to make one from a Loader
    // inside a view that a Loader made.
    sourceComponent: AiSetupDialog {
        dialog: slot.dialog // qmllint disable unqualified
    }
    focus: true
    onLoaded: slot.forceActiveFocus()
}
