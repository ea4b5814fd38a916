import QtQuick
import Lumivore
import Lumivore.Testing

// The AI set-up dialog four times: while probing, after a passed test, after
// a failed one, and with an agent's many efforts in an open, searched select.
Item {
    id: sheet
    required property AiSamples model

    component Cell: Item {
        width: 620
        height: 480
        clip: true
    }

    Cell {
        AiSetupDialog {
            anchors.fill: parent
            dialog: sheet.model.probing
        }
    }
    Cell {
        x: 620
        AiSetupDialog {
            anchors.fill: parent
            dialog: sheet.model.passed
        }
    }
    Cell {
        y: 480
        AiSetupDialog {
            anchors.fill: parent
            dialog: sheet.model.failed
        }
    }
    Cell {
        x: 620
        y: 480
        AiSetupDialog {
            id: efforts
            anchors.fill: parent
            dialog: sheet.model.efforts
        }
    }
    // The popup needs the window, which the sheet has once it is shown.
    onWindowChanged: function (window) {
        if (window === null)
            return;
        efforts.effortPicker.select.toggle();
        efforts.effortPicker.select.setSearch("i");
    }
}
