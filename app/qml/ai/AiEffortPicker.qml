import QtQuick
import Lumivore

// The form's effort: a segmented control for up to five efforts, a narrow
// select for more, nothing without any.
Item {
    id: picker
    required property AiForm form
    readonly property bool shown: form.hasChoice && !form.probing && form.effortMode > 0

    // The select, for the screenshots that show it open.
    readonly property alias select: effortSelect

    implicitWidth: form.effortMode === 2 ? 140 : segments.implicitWidth
    implicitHeight: 30
    visible: shown

    SegmentedControl {
        id: segments
        name: "ai-effort"
        objectName: "ai-effort"
        visible: picker.form.effortMode === 1
        anchors.verticalCenter: parent.verticalCenter
        options: picker.form.effortOptions
        selected: picker.form.effortMarked
        onPicked: value => picker.form.pickEffort(value)
    }
    SearchableSelect {
        id: effortSelect
        objectName: "select"
        visible: picker.form.effortMode === 2
        width: 140
        height: parent.height
        items: picker.form.efforts
        marked: picker.form.effortMarked
        onConfirmed: (label, index) => picker.form.pickEffort(index)
    }
}
