import QtQuick
import QtQuick.Layouts
import Lumivore

// The detail column: the overview or "选一个会话" with nothing open, else
// the open session's header, toolbar, review card and body.
Rectangle {
    id: pane
    property SessionDetail detail: null
    property Workbench workbench: null
    // The page the column hosts with nothing open; none in a view loaded
    // without a window.
    property OverviewView overview: null
    readonly property int content: pane.workbench ? pane.workbench.detailContent : 2
    property Ai ai: Root.ai
    // The window's width, which decides the chips that fit and the narrow
    // toolbar; the pane stands right of the 220 px sidebar and 340 px list.
    property int windowWidth: Window.window ? Window.window.width : width + 560

    color: Theme.bg_canvas

    Loader {
        objectName: "detail-empty"
        anchors.fill: parent
        active: pane.content === 1 && pane.overview !== null
        // The component is this file's own, in its scope.
        sourceComponent: OverviewPage {
            model: pane.overview // qmllint disable unqualified
        }
    }

    ColumnLayout {
        objectName: "detail-empty"
        anchors.fill: parent
        spacing: 0
        visible: pane.content === 2 || (pane.content === 0 && pane.detail === null)

        PaneBand {
            band: "detail-band"
            Layout.fillWidth: true
            Layout.preferredHeight: 32
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            EmptyState {
                anchors.centerIn: parent
                kind: 1
                title: "选一个会话"
                description: "从左侧列表选，或在上方搜索对话内容"
            }
        }
    }

    ColumnLayout {
        objectName: "detail"
        anchors.fill: parent
        spacing: 0
        visible: pane.content === 0 && pane.detail !== null

        DetailHeader {
            id: header
            Layout.fillWidth: true
            detail: pane.detail
            workbench: pane.workbench
            ai: pane.ai
            windowWidth: pane.windowWidth
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Loader {
                anchors.fill: parent
                active: pane.detail !== null && pane.detail.body === 2
                sourceComponent: ContextView {
                    detail: pane.detail // qmllint disable unqualified
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "transcript-empty"
                visible: pane.detail !== null && pane.detail.body === 1
                padding: 24
                text: "这个会话没有可显示的对话内容"
                font.pixelSize: 14
                lineHeight: 21
                lineHeightMode: Text.FixedHeight
                color: Theme.text_muted
            }
            Transcript {
                anchors.fill: parent
                visible: pane.detail !== null && pane.detail.body === 0
                detail: pane.detail
                workbench: pane.workbench
            }
        }
    }

    SaveFileDialog {
        id: saveDialog
        onChosen: path => { if (pane.workbench) pane.workbench.exportTo(path) }
    }
    function askExport(html: bool, suggestedName: string) {
        saveDialog.ask(html, pane.workbench.exportTarget(suggestedName), Window.window)
    }
    Component.onCompleted: if (pane.workbench) pane.workbench.exportRequested.connect(pane.askExport)
}
