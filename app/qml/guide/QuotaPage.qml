pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The guide's quota page: the tray preview, then a switch for each platform
// with a login; Claude's adds the consent callout and the renewal switch.
ColumnLayout {
    id: page
    required property OnboardingView view

    Layout.fillWidth: true
    spacing: 6

    MenubarPreview {
        objectName: "ob-preview"
        model: page.view.preview
    }
    Text {
        visible: !page.view.loginsKnown
        text: "正在查找各平台的登录信息…"
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.text_muted
    }
    Repeater {
        model: page.view.platforms
        delegate: Rectangle {
            id: platform
            required property var modelData
            readonly property bool pending: modelData.claude && page.view.keychainPending
            Layout.fillWidth: true
            implicitHeight: line.implicitHeight + 16
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: pending ? Theme.border_strong : Theme.border

            RowLayout {
                id: line
                x: 12
                y: 8
                width: parent.width - 24
                spacing: 10
                AgentLogo {
                    Layout.alignment: Qt.AlignTop // qmllint disable property type
                    Layout.topMargin: 1
                    agent: platform.modelData.ordinal
                    side: 20
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    spacing: 0
                    Text {
                        text: platform.modelData.name
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: 500
                        color: Theme.text
                    }
                    Text {
                        Layout.fillWidth: true
                        text: platform.modelData.description
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        lineHeight: 17
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text_muted
                    }
                    InfoCallout {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        visible: platform.pending
                        text: "接下来会读取 Claude Code 保存在本机的登录信息（.credentials.json），只用来问 Anthropic 的用量接口。"
                        Btn {
                            objectName: "ob-keychain-go"
                            label: "继续"
                            kind: 1
                            onClicked: page.view.keychainGo()
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        visible: platform.modelData.claude && platform.modelData.on
                        spacing: 8
                        ToggleSwitch {
                            objectName: "ob-renew"
                            Layout.alignment: Qt.AlignTop // qmllint disable property type
                            Layout.topMargin: 1
                            small: true
                            on: page.view.claudeRenew
                            onToggled: value => page.view.setRenew(value)
                        }
                        Text {
                            Layout.alignment: Qt.AlignTop // qmllint disable property type
                            text: "登录过期时自动续期"
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.text_secondary
                        }
                        Text {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            text: "· 在后台短暂启动一次 claude，不发消息、不产生会话"
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 12
                            color: Theme.text_muted
                        }
                    }
                }
                ToggleSwitch {
                    objectName: "ob-read-" + platform.modelData.agent
                    Layout.alignment: Qt.AlignTop // qmllint disable property type
                    on: platform.modelData.on
                    onToggled: value => page.view.setQuotaSource(platform.modelData.agent, value)
                }
            }
        }
    }
}
