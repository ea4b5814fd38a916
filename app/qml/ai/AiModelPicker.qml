import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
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
        marked: picker.form.modelMarked
        placeholder: picker.form.modelPlaceholder
        onConfirmed: (label, index) => picker.form.pickModel(index)
    }
    InputFrame {
        objectName: "ai-model-input-frame"
        visible: picker.form.customModel
        anchors.fill: parent
        focused: input.activeFocus

        TextField {
            id: input
            objectName: "ai-model-input"
            Layout.fillWidth: true
            text: picker.form.modelInputText
            placeholderText: picker.form.modelInputPlaceholder
            placeholderTextColor: Theme.text_muted
            color: Theme.text
            font: picker.form.modelFont
            background: null
            // Only Enter and the loss of focus commit.
            onAccepted: picker.form.commitModel(text)
            onActiveFocusChanged: if (!activeFocus && picker.form.customModel) picker.form.commitModel(text)
        }
    }
    Connections {
        target: picker.form
        function onFocusModelInput() {
            input.forceActiveFocus();
        }
    }
}
