import QtQuick
import QtQuick.Layouts
import Lumivore

// The open session's AI review: running, failed, the stored review folded
// to its summary or unfolded, or nothing at all.
Item {
    id: card
    property string sessionKey: ""
    property real updatedAt: 0
    property Workbench workbench: null
    property Ai ai: null
    readonly property bool running: vm.running

    visible: vm.state !== 0
    implicitHeight: visible ? (vm.state === 1 ? runningHeader.implicitHeight : header.implicitHeight) : 0

    ReviewCardModel {
        id: vm
        ai: card.ai
        workbench: card.workbench
        sessionKey: card.sessionKey
        updatedAt: card.updatedAt
    }

    AiHeader {
        id: runningHeader
        visible: vm.state === 1
        width: parent.width
        baseId: "review"
        title: "AI 回顾"
        runningText: vm.runningText
    }
    AiHeader {
        id: header
        visible: vm.state > 1
        width: parent.width
        baseId: "review"
        title: "AI 回顾"
        detail: vm.detail
        stale: vm.stale
        expanded: vm.state === 3 ? (card.workbench && card.workbench.detailSwitch ? 1 : 0) : -1
        headClickable: vm.state === 3
        onHeadClicked: card.workbench.toggleDetailSwitch()

        Column {
            width: parent ? parent.width : 0
            RowLayout {
                visible: vm.state === 2
                width: parent ? parent.width : 0
                spacing: 12
                Illustration {
                    kind: 6
                    size: 36
                }
                IconLabel {
                    Layout.fillWidth: true
                    icon: "circle-x"
                    color: Theme.danger
                    text: vm.failureText
                    font.pixelSize: 12
                }
            }
            Flickable {
                objectName: "review-body"
                visible: vm.state === 3 && card.workbench !== null && card.workbench.detailSwitch
                width: parent ? parent.width : 0
                height: Math.min(contentHeight, 360)
                contentHeight: review.implicitHeight
                clip: true
                MarkdownView {
                    id: review
                    objectName: "session-review"
                    width: parent.width
                    lineHeight: 1.65
                    source: vm.content
                }
            }
            TruncatedText {
                objectName: "review-meta"
                visible: vm.state === 3 && !(card.workbench !== null && card.workbench.detailSwitch)
                width: parent ? parent.width : 0
                text: vm.summary
                font.pixelSize: 12
                color: Theme.text_muted
                tipAlways: true
            }
        }
    }
}
