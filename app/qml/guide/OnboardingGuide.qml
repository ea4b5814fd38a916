pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumivore

// The first-run guide in place of the window's content: a card with the
// illustrated left pane and the page on the right, the footer's buttons,
// and the scan strip below. Texts and states come from the view model.
Rectangle {
    id: guide
    objectName: "onboarding"
    required property OnboardingView model
    // The AI step's form.
    required property AiForm aiForm

    color: Theme.bg_sidebar

    component Caption: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        color: Theme.text_muted
    }
    component CodeChip: Rectangle {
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

    PaneBand {
        band: "ob-band"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 32
    }

    Shadow {
        target: card
        token: "shadow_md"
        radius: 12
    }
    Rectangle {
        id: card
        anchors.centerIn: parent
        width: 760
        height: Math.min(guide.height - 68, 620)
        radius: 12
        color: Theme.bg_raised
        border.width: 1
        border.color: Theme.border
        clip: true

        RowLayout {
            anchors.fill: parent
            anchors.margins: 1
            spacing: 0

            Rectangle {
                Layout.preferredWidth: 220
                Layout.fillHeight: true
                color: Theme.bg_art
                radius: 11
                // Square on the side that meets the page.
                Rectangle {
                    anchors.right: parent.right
                    width: parent.radius
                    height: parent.height
                    color: parent.color
                }
                ColumnLayout {
                    anchors.centerIn: parent
                    spacing: 14
                    Illustration {
                        Layout.alignment: Qt.AlignHCenter // qmllint disable type
                        kind: guide.model.illustration
                        size: 150
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter // qmllint disable type
                        text: "Lumivore · 萤烛"
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: 600
                        color: Qt.hsla(240 / 360, 0.05, 0.93, 0.9)
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: 0
                Layout.topMargin: 28
                Layout.rightMargin: 32
                Layout.bottomMargin: 20
                Layout.leftMargin: 32
                spacing: 0

                RowLayout {
                    visible: guide.model.step < 3
                    Layout.bottomMargin: 14
                    spacing: 6
                    StepBars {
                        step: guide.model.step
                    }
                    Text {
                        Layout.leftMargin: 8
                        text: guide.model.stepText
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: 500
                        color: Theme.text_muted
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: guide.model.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 20
                    font.weight: 600
                    lineHeight: 28
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text
                }
                Caption {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: guide.model.subtitle
                }

                Flickable {
                    id: body
                    objectName: "ob-body"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.topMargin: 12
                    clip: true
                    contentWidth: width
                    contentHeight: pages.implicitHeight + 8
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    ColumnLayout {
                        id: pages
                        width: body.width
                        spacing: 6

                        AgentsPage {
                            visible: guide.model.step === 0
                            view: guide.model
                        }
                        QuotaPage {
                            visible: guide.model.step === 1
                            view: guide.model
                        }
                        AiPage {
                            visible: guide.model.step === 2
                            view: guide.model
                            form: guide.aiForm
                        }
                        ClosingPage {
                            visible: guide.model.step === 3
                            view: guide.model
                        }
                    }
                }

                IconLabel {
                    objectName: "ob-error"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    visible: guide.model.error !== ""
                    icon: "circle-x"
                    color: Theme.danger
                    text: guide.model.error
                    font.pixelSize: 12
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.divider
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 14
                    spacing: 8
                    Btn {
                        objectName: "ob-skip"
                        visible: guide.model.step < 3
                        label: "跳过引导"
                        kind: 2
                        onClicked: guide.model.skip()
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Btn {
                        objectName: "ob-back"
                        visible: guide.model.step === 1 || guide.model.step === 2
                        label: "上一步"
                        kind: 2
                        onClicked: guide.model.back()
                    }
                    Btn {
                        objectName: "ob-next"
                        label: guide.model.primaryLabel
                        kind: 0
                        disabled: guide.model.primaryDisabled
                        busy: guide.model.primaryBusy
                        spinner: guide.model.primaryBusy
                        onClicked: guide.model.next()
                    }
                }
            }
        }
    }

    RowLayout {
        objectName: "ob-progress"
        visible: guide.model.stripShown
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        height: 34
        spacing: 10
        Caption {
            text: "正在读取日志"
        }
        Rectangle {
            implicitWidth: 160
            implicitHeight: 3
            radius: 2
            color: Theme.bg_selected
            clip: true
            Rectangle {
                height: parent.height
                width: 160 * guide.model.stripFraction
                color: Theme.text_secondary
            }
        }
        Text {
            text: guide.model.stripText
            textFormat: Text.PlainText
            font: Styles.num12
            color: Theme.text_muted
        }
    }
}
