import QtQuick
import QtQuick.Layouts
import Lumivore

// The pane while there is no record to show: the band (with the mark while
// loading), and an empty state when the list is empty or the load failed.
Rectangle {
    id: pane
    objectName: "journal-pending"
    required property string band
    required property var pending

    color: Theme.bg_canvas

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        DetailBand {
            Layout.fillWidth: true
            band: pane.band
            hasTitle: pane.pending.hasTitle === true
            title: pane.pending.title ?? ""
            label: pane.pending.label ?? ""
            loading: pane.pending.loading === true
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            EmptyState {
                objectName: "journal-empty"
                visible: pane.pending.empty === true
                anchors.centerIn: parent
                kind: 2
                title: pane.pending.emptyTitle ?? ""
                description: pane.pending.emptyText ?? ""
            }
            EmptyState {
                objectName: "journal-failed"
                visible: pane.pending.failed === true && pane.pending.empty !== true
                anchors.centerIn: parent
                kind: 6
                title: "读取失败"
                description: "数据有更新时会再试"
            }
        }
    }
}
