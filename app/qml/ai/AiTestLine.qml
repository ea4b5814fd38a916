import QtQuick
import QtQuick.Layouts
import Lumivore

// The form's test line: testing, passed with its figures, or failed.
Item {
    id: line
    required property AiForm form
    readonly property bool shown: form.testState > 0

    implicitWidth: 320
    implicitHeight: form.testState === 2 ? passed.implicitHeight
                  : form.testState === 3 ? failed.implicitHeight : 17
    visible: shown

    RowLayout {
        objectName: "ai-test-running"
        visible: line.form.testState === 1
        spacing: 6
        Spinner {
            color: Theme.text_muted
        }
        Text {
            textFormat: Text.PlainText
            text: line.form.testText
            font.pixelSize: 12
            color: Theme.text_muted
        }
    }
    ColumnLayout {
        id: passed
        objectName: "ai-test-passed"
        visible: line.form.testState === 2
        width: parent.width
        spacing: 2
        RowLayout {
            spacing: 6
            Icon {
                name: "circle-check"
                size: 14
                color: Theme.success
            }
            Text {
                textFormat: Text.PlainText
                text: line.form.testText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.success
            }
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: line.form.testDetail
            font.pixelSize: 12
            color: Theme.text_muted
            wrapMode: Text.Wrap
        }
    }
    IconLabel {
        id: failed
        objectName: "ai-test-failed"
        visible: line.form.testState === 3
        width: parent.width
        icon: "circle-x"
        color: Theme.danger
        text: line.form.testText
        font.pixelSize: 12
    }
}
