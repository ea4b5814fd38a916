pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumivore

// The settings page: a band and title, then one scrolling column of cards.
// Every text and state comes from the view model; this file only lays out.
Rectangle {
    id: page
    objectName: "settings-page"
    required property SettingsView model
    // The AI section's primary and fall-back forms.
    required property AiForm aiForm
    required property AiForm aiFallbackForm

    color: Theme.bg_canvas

    component Caption: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        lineHeight: 17
        lineHeightMode: Text.FixedHeight
        color: Theme.text_muted
    }
    component Micro: Text {
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: 500
        color: Theme.text_muted
    }
    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.divider
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The band and title over the cards' column.
        Item {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 12

            ColumnLayout {
                id: header
                x: Math.max(24, (parent.width - 760) / 2 + 24)
                width: Math.min(parent.width, 760) - 48
                spacing: 0

                PaneBand {
                    band: "settings-band"
                    Layout.fillWidth: true
                    implicitHeight: 32
                }
                Text {
                    Layout.preferredHeight: 28
                    text: "设置"
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: 600
                    color: Theme.text
                }
            }
        }

        Flickable {
            id: scroll
            objectName: "settings"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: body.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                x: Math.max(24, (scroll.width - 760) / 2 + 24)
                width: Math.min(scroll.width, 760) - 48
                spacing: 16

                IconLabel {
                    objectName: "settings-error"
                    Layout.fillWidth: true
                    visible: page.model.error !== ""
                    icon: "circle-x"
                    color: Theme.danger
                    text: page.model.error
                    font.pixelSize: 12
                }

                // About: the development build checks for nothing.
                SectionCard {
                    title: "关于与更新"
                    SettingRow {
                        label: page.model.aboutTitle
                        description: "开发版，不检查更新"
                    }
                }

                SectionCard {
                    title: "通用"
                    SettingRow {
                        label: "登录时启动"
                        description: page.model.launchAtLoginDescription
                        ToggleSwitch {
                            objectName: "login"
                            on: page.model.launchAtLogin
                            onToggled: value => page.model.setLaunchAtLogin(value)
                        }
                    }
                    SettingRow {
                        label: "重新打开引导"
                        description: "再走一遍首次使用的引导：数据来源、额度与菜单栏、AI 分析"
                        Btn {
                            objectName: "reopen-onboarding"
                            label: "打开引导"
                            kind: 2
                            onClicked: page.model.reopenGuide()
                        }
                    }
                }

                SectionCard {
                    title: "数据来源"
                    note: "自动找到本机装过的 agent。只读取，从不修改。关掉「纳入」的 agent 不再扫描，也不出现在列表、看板和日报里。"
                    stacked: true

                    SourceColumns {}
                    Repeater {
                        model: page.model.sources
                        delegate: SourceRow {
                            view: page.model
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: page.model.missingText !== ""
                        spacing: 0
                        Divider {}
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                            Layout.topMargin: 8
                            Layout.bottomMargin: 8
                            spacing: 6
                            Item {
                                objectName: "missing"
                                Layout.fillWidth: true
                                implicitHeight: missingLine.implicitHeight
                                RowLayout {
                                    id: missingLine
                                    width: parent.width
                                    spacing: 6
                                    Icon {
                                        name: page.model.missingExpanded ? "chevron-down" : "chevron-right"
                                        size: 14
                                        color: Theme.text_muted
                                    }
                                    TruncatedText {
                                        Layout.fillWidth: true
                                        text: page.model.missingText
                                        font.pixelSize: 12
                                        color: Theme.text_muted
                                    }
                                }
                                Pointer {
                                    onClicked: page.model.toggleMissing()
                                }
                            }
                            Text {
                                id: manual
                                objectName: "manual-root"
                                text: "手动指定位置…"
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: Theme.link
                                opacity: 0.45
                                HoverHandler {
                                    id: manualHover
                                }
                                PlainToolTip {
                                    visible: manualHover.hovered
                                    text: "即将支持"
                                }
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.leftMargin: 36
                            Layout.rightMargin: 16
                            Layout.bottomMargin: 8
                            visible: page.model.missingExpanded
                            spacing: 2
                            Repeater {
                                model: page.model.missingSources
                                delegate: RowLayout {
                                    id: missingRow
                                    required property var modelData
                                    Layout.fillWidth: true
                                    spacing: 12
                                    Text {
                                        Layout.preferredWidth: 140
                                        text: missingRow.modelData.name
                                        textFormat: Text.PlainText
                                        font.pixelSize: 12
                                        color: Theme.text_muted
                                    }
                                    TruncatedText {
                                        Layout.fillWidth: true
                                        text: missingRow.modelData.paths
                                        font.family: Styles.monoFamily
                                        font.pixelSize: 12
                                        color: Theme.text_muted
                                    }
                                }
                            }
                        }
                    }
                    Caption {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.topMargin: 4
                        Layout.bottomMargin: 12
                        text: "高级：也可以用环境变量改位置（CLAUDE_CONFIG_DIR、CODEX_HOME、KIMI_CODE_HOME、PI_CODING_AGENT_DIR、DSH_HOME、XDG_DATA_HOME）"
                    }
                }

                QuotaSection {
                    view: page.model
                }

                AiSection {
                    view: page.model
                    form: page.aiForm
                    fallbackForm: page.aiFallbackForm
                }

                SectionCard {
                    title: "本地存档"
                    note: "各家 agent 会清理旧日志（Claude Code 默认只留 30 天）。存档保存全部会话，去掉图片等大字段后约为原始大小的 3%。"
                    stacked: true
                    SettingRow {
                        label: page.model.archiveSize
                        labelFont: Styles.num14Medium
                        description: page.model.archiveSync
                        Btn {
                            objectName: "archive-now"
                            label: "立即同步"
                            kind: 1
                            icon: page.model.archiveRunning ? "" : "rotate-cw"
                            spinner: page.model.archiveRunning
                            busy: page.model.archiveRunning
                            onClicked: page.model.syncArchiveNow()
                        }
                    }
                    IconLabel {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.bottomMargin: 10
                        visible: page.model.archiveError !== ""
                        icon: "circle-x"
                        color: Theme.danger
                        text: page.model.archiveError
                        font.pixelSize: 12
                    }
                    SettingRow {
                        label: "数据目录"
                        description: page.model.dataDir
                        Btn {
                            objectName: "reveal-data"
                            label: "在文件管理器中显示"
                            icon: "folder"
                            kind: 2
                            onClicked: page.model.revealData()
                        }
                    }
                }
            }
        }
    }
}
