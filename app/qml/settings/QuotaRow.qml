pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// One quota source: handle, platform, status, read switch and menu-bar box;
// Claude's row adds the consent callout and the renewal switch.
Item {
    id: row
    required property var modelData
    required property int index
    required property SettingsView view
    required property DragGhost ghost

    objectName: "quota-row-" + index
    Layout.fillWidth: true
    implicitHeight: lines.implicitHeight

    Rectangle {
        anchors.fill: parent
        color: drop.containsDrag ? Theme.bg_hover : "transparent"
    }
    DropArea {
        id: drop
        anchors.fill: parent
        keys: ["quota-row"]
        onDropped: row.view.moveQuotaRow(row.ghost.from, row.index)
    }

    ColumnLayout {
        id: lines
        width: parent.width
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.divider
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.minimumHeight: 48
            spacing: 12

            Item {
                id: handle
                objectName: "quota-handle-" + row.index
                Layout.preferredWidth: 16
                implicitHeight: 16
                Icon {
                    anchors.centerIn: parent
                    name: "menu"
                    size: 14
                    color: Theme.text_muted
                }
                HoverHandler {
                    // Qt 6.4's qmllint does not know HoverHandler.cursorShape.
                    cursorShape: Qt.OpenHandCursor // qmllint disable
                }
                DragHandler {
                    id: dragger
                    target: null
                    onActiveChanged: {
                        if (active) {
                            const start = handle.mapToItem(row.ghost.parent, 0, 0);
                            row.ghost.from = row.index;
                            row.ghost.agent = row.modelData.ordinal;
                            row.ghost.name = row.modelData.name;
                            row.ghost.x = start.x;
                            row.ghost.y = start.y;
                            row.ghost.Drag.active = true;
                        } else {
                            row.ghost.Drag.drop();
                            row.ghost.Drag.active = false;
                        }
                    }
                    onTranslationChanged: {
                        const start = handle.mapToItem(row.ghost.parent, 0, 0);
                        row.ghost.x = start.x + translation.x;
                        row.ghost.y = start.y + translation.y;
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 8
                AgentLogo {
                    agent: row.modelData.ordinal
                    side: 18
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    spacing: 0
                    Text {
                        text: row.modelData.name
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.text
                    }
                    TruncatedText {
                        Layout.fillWidth: true
                        text: row.modelData.description
                        font.pixelSize: 12
                        color: Theme.text_muted
                    }
                }
            }
            RowLayout {
                Layout.preferredWidth: 200
                Layout.maximumWidth: 200
                spacing: 4
                readonly property color tone: row.modelData.statusTone === "success" ? Theme.success
                    : row.modelData.statusTone === "warning" ? Theme.warning : Theme.text_muted
                Icon {
                    visible: row.modelData.statusIcon !== ""
                    name: row.modelData.statusIcon !== "" ? row.modelData.statusIcon : "info"
                    size: 12
                    color: parent.tone
                }
                TruncatedText {
                    objectName: "quota-status-" + row.index
                    Layout.fillWidth: true
                    text: row.modelData.statusText
                    font.pixelSize: 12
                    color: parent.tone
                }
            }
            Item {
                Layout.preferredWidth: 56
                implicitHeight: readSwitch.implicitHeight
                ToggleSwitch {
                    id: readSwitch
                    objectName: "quota-read-" + row.index
                    anchors.right: parent.right
                    small: true
                    on: row.modelData.readOn
                    onToggled: value => row.view.setQuotaRead(row.index, value)
                }
            }
            Item {
                Layout.preferredWidth: 48
                implicitHeight: box.implicitHeight
                TickBox {
                    id: box
                    objectName: "quota-menubar-" + row.index
                    anchors.right: parent.right
                    checked: row.modelData.menubarChecked
                    disabled: !row.modelData.menubarEnabled
                    onToggled: value => row.view.setQuotaMenubar(row.index, value)
                }
            }
        }
        InfoCallout {
            Layout.fillWidth: true
            Layout.leftMargin: 44
            Layout.rightMargin: 16
            Layout.bottomMargin: 10
            visible: row.modelData.claude && row.view.keychainPending
            text: "接下来会读取 Claude Code 保存在本机的登录信息（.credentials.json），只用来问 Anthropic 的用量接口。"
            Btn {
                objectName: "keychain-go"
                label: "继续"
                kind: 1
                onClicked: row.view.confirmKeychain()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 44
            Layout.rightMargin: 16
            Layout.bottomMargin: 10
            visible: row.modelData.claude
            spacing: 8
            ToggleSwitch {
                objectName: "claude-renew"
                Layout.alignment: Qt.AlignTop // qmllint disable property type
                Layout.topMargin: 2
                small: true
                on: row.view.claudeRenew
                onToggled: value => row.view.setClaudeRenew(value)
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 0
                Text {
                    text: "登录过期时自动续期"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: "在后台短暂启动一次 claude 让它刷新登录，不发消息、不产生会话"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.text_muted
                }
            }
        }
    }
}
