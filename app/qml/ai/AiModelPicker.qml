import QtQuick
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
        details: picker.form.modelDetails
        monoItems: picker.form.modelMono
        monoFont: picker.form.modelFont
        marked: picker.form.modelMarked
        placeholder: picker.form.modelPlaceholder
        onConfirmed: (label, index) => picker.form.pickModel(index)
    }
    InputFrame {
        objectName: "ai-model-input-frame"
        visible: picker.form.customModel
        anchors.fill: parent
        focused: input.activeFocus

        // A bare input: the styled field brings a placeholder that is not
        // plain text; this one draws its own.
        TextInput {
            id: input
            objectName: "ai-model-input"
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            text: picker.form.modelInputText
            color: Theme.text
            font: picker.form.modelFont
            clip: true
            selectByMouse: true
            // Only Enter and the loss of focus commit.
            onAccepted: picker.form.commitModel(text)
            onActiveFocusChanged: if (!activeFocus && picker.form.customModel) picker.form.commitModel(text)

            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                visible: input.text.length === 0
                text: picker.form.modelInputPlaceholder
                font: input.font
                color: Theme.text_muted
            }
        }
    }
    Component.onCompleted: picker.form.focusModelInput.connect(() => input.forceActiveFocus())
}
