import QtQuick
import Lumivore
import Lumivore.Testing

// The first-run guide over its demo sample, for the screenshot tool.
Item {
    id: sheet
    required property SettingsSamples model

    OnboardingGuide {
        anchors.fill: parent
        model: sheet.model.guide
        aiForm: sheet.model.guideAi ? sheet.model.guideAi.form : null
    }
}
