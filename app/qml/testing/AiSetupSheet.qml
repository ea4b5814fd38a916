import QtQuick
import Lumivore

// The AI set-up dialog four times: while probing, after a passed test, after
// a failed one, and with an agent's many efforts in an open, searched select.
Item {
    id: sheet
    required property AiSamples model

    Repeater {
        model: [sheet.model.probing, sheet.model.passed, sheet.model.failed, sheet.model.efforts]
        delegate: Item {
            id: cell
            required property var modelData
            required property int index
            x: (index % 2) * 620
            y: Math.floor(index / 2) * 480
            width: 620
            height: 480
            clip: true
            AiSetupDialog {
                id: dialog
                anchors.fill: parent
                dialog: cell.modelData
            }
            Component.onCompleted: {
                if (cell.index === 3) {
                    dialog.effortPicker.select.toggle();
                    dialog.effortPicker.select.setSearch("i");
                }
            }
        }
    }
}
