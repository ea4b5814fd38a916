import QtQuick
import QtQuick.Layouts
import Lumivore

// Shown where an agent would be picked but none that runs in the background
// is installed: which tools work, how to install pi, and a new check.
ColumnLayout {
    id: hint
    required property string installCommand
    required property string copyLabel
    // The element ids' lead: "ob" in the guide.
    property string prefix: "ai"
    signal copyRequested()
    signal recheckRequested()

    spacing: 6

    component Secondary: Text {
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.text_secondary
    }

    InfoCallout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        text: "没有找到能在后台运行的 agent。支持 Claude Code、Codex、Grok Build、Kimi Code、OpenCode 和 pi；Cursor、PopAgent 没有命令行模式。"
    }
    Flow {
        Layout.fillWidth: true
        Layout.margins: 4
        Layout.leftMargin: 2
        Layout.rightMargin: 2
        spacing: 2
        Secondary {
            text: "最轻的是 pi：装好后在终端运行"
        }
        Chip {
            text: "pi"
        }
        Secondary {
            text: "，输入"
        }
        Chip {
            text: "/login"
        }
        Secondary {
            text: "登录一个模型提供商。"
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: command.implicitHeight + 16
        radius: 8
        color: Theme.bg_subtle
        RowLayout {
            id: command
            x: 12
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
            TruncatedText {
                id: commandText
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: hint.installCommand
                font.family: Styles.monoFamily
                font.pixelSize: 12
                color: Theme.text
                HoverHandler {
                    id: commandHover
                }
                PlainToolTip {
                    text: commandText.text
                    visible: commandText.truncated && commandHover.hovered
                }
            }
            Btn {
                objectName: hint.prefix + "-copy"
                label: hint.copyLabel
                kind: 2
                onClicked: hint.copyRequested()
            }
        }
    }
    Btn {
        objectName: hint.prefix + "-recheck"
        Layout.topMargin: 4
        label: "重新检测"
        kind: 2
        onClicked: hint.recheckRequested()
    }
}
