pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The 340 px list column: the band, the title with the count or the search
// summary, the hidden-sessions button, the search box, the search's scope
// and range, and below one of the first-scan state, the sessions, the
// no-hit state and the hits. The "List" key scope moves the selection.
KeyScope {
    id: pane
    required property Workbench workbench
    readonly property ListPaneModel model: workbench.listPane
    // The two lists keep one scroll position.
    property real sharedY: 0

    objectName: "list-pane"
    keyContext: KeyContext.List
    handler: pane.workbench.listKeys
    implicitWidth: 340
    width: 340

    readonly property bool wanted: workbench.focusedPane === 2
    onWantedChanged: if (wanted && !activeFocus) forceActiveFocus()
    onActiveFocusChanged: if (activeFocus && !wanted) workbench.setFocusedPane(2)
    TapHandler {
        onTapped: if (!search.activeFocus) pane.forceActiveFocus()
    }

    function showRow(row: int) {
        const list = pane.model.searching ? hits : sessions
        list.positionViewAtIndex(row, ListView.Contain)
    }
    function toTop() {
        pane.sharedY = 0
        sessions.positionViewAtBeginning()
        hits.positionViewAtBeginning()
    }
    function focusSearch() {
        search.forceActiveFocus()
    }
    Component.onCompleted: {
        pane.workbench.focusSearchInput.connect(pane.focusSearch)
        pane.workbench.listScrolledToTop.connect(pane.toTop)
        pane.workbench.listRowShown.connect(pane.showRow)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.bg_pane
        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: Theme.border
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        Item {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 12
            ColumnLayout {
                id: header
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 10

                PaneBand {
                    band: "list-band"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    Layout.bottomMargin: -10
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 28
                    spacing: 8
                    TruncatedText {
                        objectName: "list-title"
                        Layout.minimumWidth: 0
                        Layout.fillWidth: true
                        Layout.maximumWidth: fitWidth
                        text: pane.model.title
                        font.pixelSize: 20
                        font.weight: 600
                        lineHeight: 28
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text
                        Pointer {
                            interactive: pane.model.titleClickable
                            onClicked: pane.workbench.titleClicked()
                        }
                    }
                    Text {
                        objectName: "list-subtitle"
                        text: pane.model.subtitle
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        lineHeight: 17
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text_muted
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Btn {
                        objectName: "toggle-hidden"
                        visible: pane.model.hiddenButton
                        kind: 2
                        small: true
                        selected: pane.workbench.showHidden
                        label: pane.model.hiddenLabel
                        onClicked: pane.workbench.toggleShowHidden()
                    }
                }
                InputFrame {
                    objectName: "search-box"
                    focused: search.activeFocus
                    Layout.fillWidth: true
                    Layout.preferredHeight: 28
                    Item {
                        Layout.preferredWidth: 8
                    }
                    Icon {
                        name: "search"
                        size: 14
                        color: Theme.text_muted
                    }
                    Item {
                        Layout.preferredWidth: 6
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.rightMargin: 4
                        Layout.minimumWidth: 0
                        TextInput {
                            id: search
                            objectName: "search-input"
                            anchors.fill: parent
                            verticalAlignment: TextInput.AlignVCenter
                            text: pane.workbench.searchText
                            onTextEdited: pane.workbench.setSearchInput(text)
                            font.pixelSize: 13
                            color: Theme.text
                            selectionColor: Theme.accent_bg
                            clip: true
                            Text {
                                anchors.fill: parent
                                verticalAlignment: Text.AlignVCenter
                                visible: search.text === ""
                                text: "搜索对话内容…"
                                textFormat: Text.PlainText
                                font: search.font
                                color: Theme.text_muted
                            }
                        }
                    }
                }
                RowLayout {
                    objectName: "search-scope"
                    visible: pane.model.searching
                    Layout.fillWidth: true
                    spacing: 8
                    TruncatedText {
                        objectName: "search-scope-text"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        text: pane.model.scopeText
                        font.pixelSize: 12
                        lineHeight: 17
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text_muted
                    }
                    SegmentedControl {
                        name: "since"
                        compact: true
                        options: pane.model.rangeOptions
                        selected: pane.workbench.searchRange
                        onPicked: value => pane.workbench.setSearchRange(value)
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.border
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyState {
                objectName: "list-first-scan"
                visible: pane.model.body === 0
                anchors.fill: parent
                kind: 4
                title: "正在读取各家 agent 的日志"
                description: "第一次大约需要 1 分钟，读完的会话会先出现在这里"
            }
            ListView {
                id: sessions
                objectName: "sessions"
                visible: pane.model.body === 1
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                // Rows scrolled out are handed their next session instead of
                // being made anew: a scroll frame only rebinds.
                reuseItems: true
                model: pane.workbench.sessions
                delegate: SessionRow {
                    workbench: pane.workbench
                    width: ListView.view.width
                }
                onContentYChanged: if (visible) pane.sharedY = contentY
                onVisibleChanged: if (visible) contentY = pane.sharedY
            }
            Row {
                objectName: "list-searching"
                visible: pane.model.body === 4
                anchors.centerIn: parent
                spacing: 8
                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.text_muted
                }
                TruncatedText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(fitWidth, pane.width - 80)
                    text: pane.model.noHitTitle
                    font.pixelSize: 12
                    color: Theme.text_muted
                }
            }
            NoHitState {
                visible: pane.model.body === 2
                anchors.fill: parent
                workbench: pane.workbench
            }
            ListView {
                id: hits
                objectName: "hits"
                visible: pane.model.body === 3
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                reuseItems: true
                model: pane.workbench.hits
                delegate: HitRow {
                    workbench: pane.workbench
                    width: ListView.view.width
                }
                onContentYChanged: if (visible) pane.sharedY = contentY
                onVisibleChanged: if (visible) contentY = pane.sharedY
            }
        }
    }
}
