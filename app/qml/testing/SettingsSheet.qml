import QtQuick
import Lumivore
import Lumivore.Testing

// The settings page over its demo sample, for the screenshot tool.
Item {
    id: sheet
    required property SettingsSamples model

    SettingsPage {
        anchors.fill: parent
        model: sheet.model.page
        aiForm: sheet.model.pageAi ? sheet.model.pageAi.primary : null
        aiFallbackForm: sheet.model.pageAi ? sheet.model.pageAi.fallback : null
    }
}
