import QtQuick
import Lumivore

// The form's agent picker; until the installed agents are known, the
// probing text.
Item {
    id: picker
    required property AiForm form

    implicitWidth: 240
    implicitHeight: 30

    Text {
        textFormat: Text.PlainText
        objectName: "ai-agent-probing"
        visible: picker.form.probing
        anchors.verticalCenter: parent.verticalCenter
        text: picker.form.probingText
        font.pixelSize: 12
        color: Theme.text_muted
    }
    SearchableSelect {
        id: select
        objectName: "select"
        visible: !picker.form.probing
        anchors.fill: parent
        items: picker.form.agentTitles
        logos: picker.form.agentOrdinals
        marked: picker.form.agentMarked
        placeholder: picker.form.agentPlaceholder
        clearable: picker.form.allowNone
        onConfirmed: (label, index) => picker.form.pickAgent(index)
        onCleared: picker.form.pickAgent(-1)
    }
}
