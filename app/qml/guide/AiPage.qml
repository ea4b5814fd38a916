import QtQuick
import QtQuick.Layouts
import Lumivore

// The guide's AI page: later or now; now shows the AI form's rows and the
// daily-report switch, or, when no agent can run in the background, how to
// install one.
ColumnLayout {
    id: page
    required property OnboardingView view
    required property AiForm form

    Layout.fillWidth: true
    spacing: 6

    component ChoiceCard: Rectangle {
        id: choice
        property bool selected: false
        property string title: ""
        property string description: ""
        signal picked()
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        implicitHeight: cardLine.implicitHeight + 20
        radius: 8
        color: "transparent"
        border.width: choice.selected ? 2 : 1
        border.color: choice.selected ? Theme.ink : Theme.border
        RowLayout {
            id: cardLine
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 10
            RadioDot {
                Layout.alignment: Qt.AlignTop // qmllint disable property type
                Layout.topMargin: 2
                selected: choice.selected
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    text: choice.title
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: 500
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: choice.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.text_muted
                }
            }
        }
        Pointer {
            onClicked: choice.picked()
        }
    }
    component Chip: Rectangle {
        property alias text: chipText.text
        implicitWidth: chipText.implicitWidth + 8
        implicitHeight: chipText.implicitHeight + 2
        radius: 4
        color: Theme.bg_subtle
        Text {
            id: chipText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            font.family: Styles.monoFamily
            font.pixelSize: 12
            color: Theme.text
        }
    }
    component Secondary: Text {
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.text_secondary
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        ChoiceCard {
            objectName: "ob-later"
            title: "先不用"
            description: "以后第一次点 AI 日报、AI 回顾或问历史时再选"
            selected: !page.view.aiNow
            onPicked: page.view.chooseLater()
        }
        ChoiceCard {
            objectName: "ob-now"
            title: "现在设置"
            description: "选一个 agent、模型和思考强度，测试一次"
            selected: page.view.aiNow
            onPicked: page.view.chooseNow()
        }
    }

    // The form in rows with a 96 px label cell; the rows after the agent's
    // only once an agent is chosen.
    AiFieldRow {
        Layout.fillWidth: true
        visible: page.view.formShown
        labelWidth: 96
        label: "分析用的 agent"
        AiAgentPicker {
            width: parent.width
            form: page.form
        }
    }
    AiFieldRow {
        Layout.fillWidth: true
        visible: page.view.formShown && modelPicker.shown
        labelWidth: 96
        label: "模型"
        AiModelPicker {
            id: modelPicker
            width: parent.width
            form: page.form
        }
    }
    AiFieldRow {
        Layout.fillWidth: true
        visible: page.view.formShown && effort.shown
        labelWidth: 96
        label: "思考强度"
        RowLayout {
            width: parent.width
            spacing: 10
            AiEffortPicker {
                id: effort
                form: page.form
            }
            Text {
                Layout.fillWidth: true
                text: "回顾和日报用 low 就够了"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                lineHeight: 17
                lineHeightMode: Text.FixedHeight
                color: Theme.text_muted
            }
        }
    }
    AiFieldRow {
        Layout.fillWidth: true
        visible: page.view.formShown && testLine.shown
        labelWidth: 96
        AiTestLine {
            id: testLine
            width: parent.width
            form: page.form
        }
    }
    RowLayout {
        Layout.fillWidth: true
        visible: page.view.formShown && page.form.hasChoice
        spacing: 10
        Item {
            Layout.preferredWidth: 96
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ToggleSwitch {
                objectName: "ob-daily"
                on: page.view.daily
                disabled: !page.view.dailyEnabled
                onToggled: value => page.view.setDaily(value)
            }
            Secondary {
                text: "每天自动生成前一天的日报"
            }
        }
    }

    AiNoAgentHint {
        Layout.fillWidth: true
        visible: page.view.aiNow && page.view.engines === 2
        prefix: "ob"
        installCommand: page.view.installCommand
        copyLabel: page.view.copyLabel
        onCopyRequested: page.view.copyCommand()
        onRecheckRequested: page.view.recheck()
    }
}
