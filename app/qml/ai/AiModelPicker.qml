import QtQuick
import Lumivore

// The form's model picker, or the free model-name input; nothing without
// an agent.
Item {
    id: picker
    required property AiForm form
    readonly property bool shown: form.hasChoice && !form.probing

    implicitWidth: 240
    implicitHeight: 30
    visible: shown

    SearchableSelect {
        objectName: "select"
        visible: !picker.form.customModel
        anchors.fill: parent
        items: picker.form.modelTitles
        details: picker.form.modelDetails
        monoItems: picker.form.modelMono
        monoFont: picker.form.modelFont
        marked: picker.form.modelMarked
        placeholder: picker.form.modelPlaceholder
        onConfirmed: (label, index) => picker.form.pickModel(index)
    }
    InputField {
        id: input
        objectName: "ai-model-input"
        visible: picker.form.customModel
        anchors.fill: parent
        text: picker.form.modelInputText
        placeholder: picker.form.modelInputPlaceholder
        font: picker.form.modelFont
        // Only Enter and the loss of focus commit; the buttons follow each edit.
        onTextEdited: picker.form.editModel(text)
        onAccepted: picker.form.commitModel(text)
        onActiveFocusChanged: if (!activeFocus && picker.form.customModel) picker.form.commitModel(text)
    }
    Component.onCompleted: picker.form.focusModelInput.connect(() => input.forceActiveFocus())
}
