import QtQuick
import QtQuick.Layouts
import Lumivore

// The first-use AI set-up over the window: a backdrop that takes every
// input below, and the card with the form. Escape cancels ("AiSetup").
KeyScope {
    id: layer
    required property AiSetupModel dialog
    readonly property AiForm form: dialog.form
    readonly property alias effortPicker: effort

    objectName: "ai-setup"
    keyContext: KeyContext.AiSetup
    handler: layer.dialog.actionHandler
    focus: true
    activeFocusOnTab: true

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, layer.dialog.backdropAlpha(Theme.dark))
    }
    // Clicks, wheels and hovers stop here.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    Shadow {
        target: card
        token: "shadow_md"
        radius: card.radius
    }
    Rectangle {
        id: card
        objectName: "ai-setup-card"
        anchors.centerIn: parent
        width: 480
        height: body.implicitHeight + 40
        radius: 12
        color: Theme.bg_raised
        border.width: 1
        border.color: Theme.border

        ColumnLayout {
            id: body
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 10

            RowLayout {
                spacing: 12
                Illustration {
                    kind: 3
                    size: 44
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        textFormat: Text.PlainText
                        objectName: "ai-setup-title"
                        Layout.fillWidth: true
                        text: layer.dialog.title
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        lineHeight: 24
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: layer.dialog.hint
                        font.pixelSize: 12
                        lineHeight: 17
                        lineHeightMode: Text.FixedHeight
                        wrapMode: Text.Wrap
                        color: Theme.text_muted
                    }
                }
            }

            AiFieldRow {
                Layout.fillWidth: true
                label: layer.dialog.agentLabel
                AiAgentPicker {
                    width: parent.width
                    form: layer.form
                }
            }
            AiNoAgentHint {
                Layout.fillWidth: true
                Layout.leftMargin: 74
                visible: layer.form.noAgents
                installCommand: layer.form.installCommand
                copyLabel: layer.form.copyLabel
                onCopyRequested: layer.form.copyInstallCommand()
                onRecheckRequested: layer.form.recheck()
            }
            AiFieldRow {
                Layout.fillWidth: true
                visible: model.shown
                label: layer.dialog.modelLabel
                AiModelPicker {
                    id: model
                    width: parent.width
                    form: layer.form
                }
            }
            AiFieldRow {
                Layout.fillWidth: true
                visible: effort.shown
                label: layer.dialog.effortLabel
                AiEffortPicker {
                    id: effort
                    form: layer.form
                }
            }
            AiFieldRow {
                Layout.fillWidth: true
                visible: testLine.shown
                AiTestLine {
                    id: testLine
                    width: parent.width
                    form: layer.form
                }
            }
            AiFieldRow {
                Layout.fillWidth: true
                visible: layer.dialog.saveError.length > 0
                IconLabel {
                    objectName: "ai-setup-save-error"
                    width: parent.width
                    icon: "circle-x"
                    color: Theme.danger
                    text: layer.dialog.saveError
                    font.pixelSize: 12
                }
            }

            RowLayout {
                visible: layer.dialog.showsDaily
                Layout.topMargin: 4
                spacing: 8
                ToggleSwitch {
                    objectName: "ai-setup-daily"
                    on: layer.dialog.autoDaily
                    onToggled: layer.dialog.toggleDaily()
                }
                Text {
                    textFormat: Text.PlainText
                    text: layer.dialog.dailyText
                    font.pixelSize: 12
                    color: Theme.text_secondary
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 1
                color: Theme.divider
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 2
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: layer.dialog.note
                    font.pixelSize: 12
                    color: Theme.text_muted
                    elide: Text.ElideRight
                }
                Btn {
                    objectName: "ai-setup-cancel"
                    kind: 1
                    label: layer.dialog.cancelLabel
                    onClicked: layer.dialog.cancel()
                }
                Btn {
                    objectName: "ai-setup-go"
                    kind: 0
                    label: layer.dialog.goLabel
                    disabled: layer.dialog.goDisabled
                    busy: layer.dialog.testing
                    onClicked: layer.dialog.go()
                }
            }
        }
    }
}
