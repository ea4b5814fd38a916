import QtQuick
import Lumivore

// The set-up dialog's place in the overlay layer: shown while the window's
// controller has one, with the keyboard focus.
Loader {
    id: slot
    property AiSetupController setup: null
    readonly property AiSetupModel dialog: slot.setup ? slot.setup.dialog : null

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
