pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The guide's closing page: what was set, one checked line each.
ColumnLayout {
    id: page
    required property OnboardingView view

    Layout.fillWidth: true
    Layout.topMargin: 6
    spacing: 8

    Repeater {
        model: page.view.closingLines
        delegate: RowLayout {
            id: line
            required property string modelData
            required property int index
            objectName: "ob-check-" + index
            Layout.fillWidth: true
            spacing: 8
            Icon {
                Layout.alignment: Qt.AlignTop // qmllint disable property type
                name: "circle-check"
                size: 14
                color: Theme.text_secondary
            }
            Text {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: line.modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.text
            }
        }
    }
}
