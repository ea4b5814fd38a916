import QtQuick
import QtQuick.Layouts
import Lumivore

// The top of the day and week panes: the drag band, then the title with
// its relative label and, while another record loads, the loading mark.
ColumnLayout {
    id: detail
    required property string band
    property string title: ""
    property string label: ""
    property bool hasTitle: true
    property bool loading: false

    spacing: 0

    PaneBand {
        band: detail.band
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        implicitHeight: 32
    }
    RowLayout {
        visible: detail.hasTitle
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.bottomMargin: 12
        Layout.preferredHeight: 30
        spacing: 8
        Text {
            objectName: detail.band + "-title"
            text: detail.title
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            font.pixelSize: 20
            font.weight: 600
            lineHeight: 30
            lineHeightMode: Text.FixedHeight
            color: Theme.text
        }
        Text {
            visible: detail.label !== ""
            text: detail.label
            textFormat: Text.PlainText
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
        Spinner {
            objectName: detail.band + "-loading"
            visible: detail.loading
            color: Theme.text_muted
        }
        Item {
            Layout.fillWidth: true
        }
    }
}
