import QtQuick
import QtQuick.Layouts
import Lumivore

// "AI 分析": the not-set row until a choice exists or "现在设置" is pressed;
// then the primary form's agent, model and effort, the test row, the
// fall-back form, the daily-report switch and the privacy note.
SectionCard {
    id: section
    required property SettingsView view
    required property AiForm form
    required property AiForm fallbackForm

    title: "AI 分析"
    note: "用你自己的 agent 来写回顾、日报和回答问历史"

    SettingRow {
        visible: !section.view.aiShown
        label: "还没有设置。AI 回顾、日报和问历史会在第一次使用时请你选择"
        labelColor: Theme.text_secondary
        Btn {
            objectName: "ai-open"
            label: "现在设置"
            kind: 1
            onClicked: section.view.openAi()
        }
    }
    SettingRow {
        visible: section.view.aiShown
        label: "分析用的 agent"
        description: "只列出本机装好、能在后台运行的 agent；花的是它的额度"
        warning: section.view.aiWarning
        AiAgentPicker {
            width: 280
            form: section.form
        }
    }
    AiNoAgentHint {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: 12
        visible: section.view.aiShown && section.form !== null && section.form.noAgents
        installCommand: section.form ? section.form.installCommand : ""
        copyLabel: section.form ? section.form.copyLabel : ""
        onCopyRequested: section.form.copyInstallCommand()
        onRecheckRequested: section.form.recheck()
    }
    SettingRow {
        visible: section.view.aiShown && modelPicker.shown
        label: "模型"
        description: section.view.modelNote
        AiModelPicker {
            id: modelPicker
            width: 280
            form: section.form
        }
    }
    SettingRow {
        visible: section.view.aiShown && effortPicker.shown
        label: "思考强度"
        description: "选项随 agent 变化；回顾和日报用 low 就够了"
        AiEffortPicker {
            id: effortPicker
            form: section.form
        }
    }
    SettingRow {
        visible: section.view.aiShown
        label: "测试"
        description: section.view.testLine
        below: AiTestLine {
            visible: section.view.formTestShown
            width: parent ? parent.width : 0
            form: section.form
        }
        Btn {
            objectName: "ai-test"
            label: section.view.testLabel
            kind: 1
            disabled: section.view.testDisabled
            busy: section.view.testBusy
            onClicked: section.view.startTest()
        }
    }
    SettingRow {
        visible: section.view.aiShown
        label: "备用"
        description: "首选失败（额度用完、没登录、报错）时改用"
        Row {
            spacing: 6
            AiAgentPicker {
                width: 130
                form: section.fallbackForm
            }
            AiModelPicker {
                width: 144
                form: section.fallbackForm
            }
        }
    }
    SettingRow {
        visible: section.view.aiShown
        label: "每天自动生成日报"
        description: "每天早上为前一天写一份，每周一写上周的周报"
        ToggleSwitch {
            objectName: "auto-daily"
            on: section.view.autoDaily
            onToggled: value => section.view.setAutoDaily(value)
        }
    }
    Item {
        visible: section.view.aiShown
        Layout.fillWidth: true
        implicitHeight: privacy.implicitHeight + 20
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.divider
        }
        Text {
            id: privacy
            x: 16
            y: 8
            width: parent.width - 32
            text: "只发送脱敏后的会话摘要和你的问题；不发送完整对话、文件内容和密钥。"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            lineHeight: 17
            lineHeightMode: Text.FixedHeight
            color: Theme.text_muted
        }
    }
}
