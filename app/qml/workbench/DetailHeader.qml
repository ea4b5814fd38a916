import QtQuick
import QtQuick.Layouts
import Lumivore

// The open session's header: band, back link, title and star, note, meta
// and stats rows, toolbar, child chips and the review card. A right press
// anywhere on it opens the session's menu.
Rectangle {
    id: head
    objectName: "detail-head"
    property SessionDetail detail: null
    property Workbench workbench: null
    property Ai ai: null
    property int windowWidth: 0

    implicitHeight: rows.implicitHeight + 12
    color: Theme.bg_canvas

    Component.onCompleted: if (head.workbench) head.workbench.focusNoteInput.connect(() => note.forceActiveFocus())

    DetailHeaderModel {
        id: vm
        detail: head.detail
        windowWidth: head.windowWidth
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.border
    }
    TapHandler {
        // Qt 6.4's qmllint types neither the buttons nor the point's position.
        acceptedButtons: Qt.RightButton // qmllint disable property type
        onPressedChanged: if (pressed && head.workbench) head.workbench.showSessionMenu(head.mapToItem(null, point.position)) // qmllint disable type
    }

    ColumnLayout {
        id: rows
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 6

        PaneBand {
            band: "detail-band"
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            Layout.leftMargin: -24
            Layout.rightMargin: -24
            Layout.bottomMargin: -6
        }
        Link {
            objectName: "back"
            visible: vm.parentKey !== ""
            text: "‹ 返回主会话"
            font.pixelSize: 12
            onClicked: head.workbench.openSession(vm.parentKey)
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "detail-title"
                Layout.fillWidth: true
                // Qt 6.4's qmllint types neither Layout.alignment nor the Qt.Align values.
                Layout.alignment: Qt.AlignTop // qmllint disable property type
                text: vm.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 17
                font.weight: 600
                lineHeight: 24
                lineHeightMode: Text.FixedHeight
                color: Theme.text
            }
            Rectangle {
                objectName: "star"
                // Qt 6.4's qmllint types neither Layout.alignment nor the Qt.Align values.
                Layout.alignment: Qt.AlignTop // qmllint disable property type
                implicitWidth: 26
                implicitHeight: 26
                radius: 6
                color: starPointer.pressed ? Theme.bg_pressed : starPointer.hovered ? Theme.bg_hover : "transparent"
                Icon {
                    anchors.centerIn: parent
                    name: vm.starred ? "star-fill" : "star"
                    color: vm.starred ? Theme.star : Theme.text_muted
                }
                Pointer {
                    id: starPointer
                    onClicked: head.workbench.toggleStar()
                }
                PlainToolTip {
                    visible: starPointer.hovered
                    text: vm.starTooltip
                }
            }
        }
        Rectangle {
            objectName: "note"
            Layout.fillWidth: true
            Layout.leftMargin: -6
            implicitHeight: 24
            radius: 6
            border.width: 1
            border.color: note.activeFocus ? Theme.accent : "transparent"
            color: !note.activeFocus && noteHover.hovered ? Theme.bg_subtle : "transparent"
            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                radius: 9
                color: "transparent"
                border.width: 3
                border.color: Theme.focus_ring
                visible: note.activeFocus
            }
            HoverHandler {
                id: noteHover
            }
            TextInput {
                id: note
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 6
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                font.pixelSize: 14
                color: Theme.text_secondary
                text: head.workbench ? head.workbench.noteText : ""
                onTextEdited: head.workbench.setNoteText(text)
                onEditingFinished: head.workbench.commitNote()
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    visible: note.text === ""
                    text: "添加备注…"
                    font: note.font
                    color: Theme.text_faint
                }
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Row {
                height: 22
                spacing: 6
                rightPadding: 4
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: Theme.agentColor(vm.agent)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: vm.agentName
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.text
                }
            }
            Rectangle {
                objectName: "project-chip"
                visible: vm.project !== ""
                implicitWidth: projectRow.implicitWidth + 16
                implicitHeight: 22
                radius: 6
                color: projectPointer.hovered ? Theme.bg_hover : Theme.bg_subtle
                Row {
                    id: projectRow
                    anchors.centerIn: parent
                    spacing: 4
                    TruncatedText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 280)
                        text: vm.project
                        font.pixelSize: 12
                        color: projectPointer.hovered ? Theme.text : Theme.text_secondary
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "external-link"
                        size: 12
                        color: Theme.text_muted
                    }
                }
                Pointer {
                    id: projectPointer
                    onClicked: head.workbench.openProject()
                }
                PlainToolTip {
                    visible: projectPointer.hovered
                    text: "在文件管理器中打开"
                }
            }
            Rectangle {
                objectName: "branch-chip"
                visible: vm.branch !== ""
                implicitWidth: branchText.width + 16
                implicitHeight: 22
                radius: 6
                color: Theme.bg_subtle
                TruncatedText {
                    id: branchText
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, 284)
                    text: vm.branch
                    font.family: head.detail ? head.detail.monoFont.family : ""
                    font.pixelSize: 11
                    color: Theme.text_secondary
                }
            }
            Chip {
                objectName: "model-chip"
                visible: vm.model !== ""
                text: vm.model
                maximumWidth: 300
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 16
            Row {
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    id: tokensText
                    text: vm.tokens
                    font: Styles.num14Medium
                    color: Theme.text
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.baseline: tokensText.baseline
                    text: vm.tokenLabel
                    font.pixelSize: 12
                    color: Theme.text_muted
                }
            }
            Repeater {
                model: [vm.cost, vm.counts, vm.created, vm.updated]
                delegate: Text {
                    id: stat
                    textFormat: Text.PlainText
                    required property string modelData
                    height: 20
                    verticalAlignment: Text.AlignBottom
                    text: stat.modelData
                    font.pixelSize: 12
                    color: Theme.text_muted
                }
            }
        }
        DetailToolbar {
            Layout.fillWidth: true
            Layout.topMargin: 4
            workbench: head.workbench
            windowWidth: head.windowWidth
            reviewRunning: review.running
        }
        Row {
            objectName: "children"
            Layout.fillWidth: true
            visible: vm.childrenLabel !== ""
            spacing: 6
            clip: true
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                rightPadding: 2
                text: vm.childrenLabel
                font.pixelSize: 12
                color: Theme.text_muted
            }
            Repeater {
                model: vm.chips
                delegate: ChildChip {
                    id: childChip
                    required property var modelData
                    required property int index
                    objectName: "child-" + index
                    number: childChip.modelData.number
                    title: childChip.modelData.title
                    tooltip: childChip.modelData.tooltip
                    onClicked: head.workbench.openSession(childChip.modelData.key) // qmllint disable unqualified
                }
            }
            Pill {
                id: moreChildren
                objectName: "more-children"
                visible: vm.moreChildren !== ""
                anchors.verticalCenter: parent.verticalCenter
                tone: 6
                text: vm.moreChildren
                implicitHeight: 22
                radius: 6
                padding: 8
                fontSize: 12
                fontWeight: Font.Normal
                textLineHeight: 17
                color: morePointer.hovered ? Theme.bg_hover : moreChildren.toneBackground
                Pointer {
                    id: morePointer
                    onClicked: vm.showMoreChildren(head.Window.window, morePointer.mapToItem(null, morePointer.width / 2, morePointer.height))
                }
            }
        }
        ReviewCard {
            id: review
            Layout.fillWidth: true
            sessionKey: head.detail ? head.detail.key : ""
            updatedAt: head.detail ? head.detail.updatedAt : 0
            workbench: head.workbench
            ai: head.ai
        }
    }
}
