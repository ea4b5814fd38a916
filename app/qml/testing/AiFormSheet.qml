import QtQuick
import QtQuick.Layouts
import Lumivore
import Lumivore.Testing

// The AI form's four parts as an owner lays them out: a fallback form that
// may be cleared, with a saved choice whose tool is not installed.
Rectangle {
    id: sheet
    required property AiSamples model
    readonly property AiForm form: model.fallbackForm

    color: Theme.bg_canvas

    ColumnLayout {
        x: 24
        y: 24
        width: 420
        spacing: 10
        AiAgentPicker {
            Layout.fillWidth: true
            form: sheet.form
        }
        AiModelPicker {
            Layout.fillWidth: true
            form: sheet.form
        }
        AiEffortPicker {
            form: sheet.form
        }
        AiTestLine {
            Layout.fillWidth: true
            form: sheet.form
        }
    }
}
