pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Lumivore

// The left column: brand, pages, the session scopes, the projects, the
// settings, the indexing bar, the status line and the version. The
// "Sidebar" key scope steps through its rows with the arrow keys.
KeyScope {
    id: sidebar
    required property Workbench workbench
    readonly property SidebarPane pane: workbench.sidebarPane

    objectName: "sidebar"
    keyContext: KeyContext.Sidebar
    handler: sidebar.workbench.sidebarKeys
    implicitWidth: 220
    width: 220

    // The pane follows the workbench's focus and reports a click inside.
    readonly property bool wanted: workbench.focusedPane === 1
    onWantedChanged: if (wanted && !activeFocus) forceActiveFocus()
    onActiveFocusChanged: if (activeFocus && !wanted) workbench.setFocusedPane(1)
    TapHandler {
        onTapped: sidebar.forceActiveFocus()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.bg_sidebar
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

        PaneBand {
            band: "sidebar-band"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
        }
        PaneBand {
            band: "sidebar-brand"
            Layout.fillWidth: true
            Layout.preferredHeight: 22 + 12
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.bottomMargin: 12
                spacing: 8
                Image {
                    objectName: "brand-image"
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    // Qt 6.4's type descriptions lack QSize, so qmllint cannot type this property.
                    sourceSize: Qt.size(22, 22) // qmllint disable type
                    source: Assets.roundedBrandSource(6)
                }
                Text {
                    Layout.fillWidth: true
                    text: "Lumivore"
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: 600
                    color: Theme.text
                }
            }
        }

        Column {
            objectName: "nav-pages"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 1
            Repeater {
                model: SidebarSection {
                    sourceModel: sidebar.workbench.sidebar
                    section: 0
                }
                delegate: SidebarRow {
                    workbench: sidebar.workbench
                    width: parent ? parent.width : 0
                }
            }
        }

        SidebarGroup {
            groupId: "group-sessions"
            label: "会话"
            foldLabel: sidebar.pane.sessionsFoldLabel
            onFold: sidebar.workbench.toggleFold(0)
        }
        ListView {
            id: scopes
            objectName: "nav-sessions"
            visible: !sidebar.pane.sessionsFolded
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.preferredHeight: contentHeight
            Layout.minimumHeight: 0
            Layout.maximumHeight: contentHeight
            clip: true
            spacing: 1
            boundsBehavior: Flickable.StopAtBounds
            model: SidebarSection {
                sourceModel: sidebar.workbench.sidebar
                section: 1
            }
            delegate: SidebarRow {
                workbench: sidebar.workbench
                width: ListView.view.width
            }
            // A fade over the last rows while the list can scroll.
            Rectangle {
                visible: scopes.contentHeight > scopes.height
                anchors.bottom: parent.bottom
                width: parent.width
                height: 12
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(Theme.bg_sidebar.r, Theme.bg_sidebar.g, Theme.bg_sidebar.b, 0) }
                    GradientStop { position: 1; color: Theme.bg_sidebar }
                }
            }
        }

        SidebarGroup {
            groupId: "group-projects"
            label: "项目"
            foldLabel: sidebar.pane.projectsFoldLabel
            onFold: sidebar.workbench.toggleFold(1)
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: sidebar.pane.projectsMinHeight
            ListView {
                id: projects
                objectName: "projects"
                visible: !sidebar.pane.projectsFolded
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                bottomMargin: 12
                clip: true
                spacing: 1
                boundsBehavior: Flickable.StopAtBounds
                model: SidebarSection {
                    sourceModel: sidebar.workbench.sidebar
                    section: 2
                }
                delegate: SidebarRow {
                    workbench: sidebar.workbench
                    width: ListView.view.width
                }
            }
            Rectangle {
                visible: projects.visible && projects.count > 0
                anchors.bottom: parent.bottom
                width: parent.width
                height: 12
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(Theme.bg_sidebar.r, Theme.bg_sidebar.g, Theme.bg_sidebar.b, 0) }
                    GradientStop { position: 1; color: Theme.bg_sidebar }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.border
        }
        Column {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Repeater {
                model: SidebarSection {
                    sourceModel: sidebar.workbench.sidebar
                    section: 3
                }
                delegate: SidebarRow {
                    workbench: sidebar.workbench
                    width: parent ? parent.width : 0
                }
            }
        }

        Rectangle {
            objectName: "sidebar-progress"
            visible: sidebar.pane.progress
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: 2
            radius: 1
            color: Theme.bg_subtle
            clip: true
            Rectangle {
                height: parent.height
                width: parent.width * sidebar.pane.fraction
                color: Theme.warning
            }
        }

        PaneBand {
            band: "sidebar-status"
            Layout.fillWidth: true
            Layout.preferredHeight: 8 + 14 + 2
            RowLayout {
                anchors.fill: parent
                anchors.topMargin: 8
                anchors.bottomMargin: 2
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 6
                Rectangle {
                    Layout.preferredWidth: 6
                    Layout.preferredHeight: 6
                    radius: 3
                    color: sidebar.pane.statusTone === 2 ? Theme.danger
                         : sidebar.pane.statusTone === 1 ? Theme.warning : Theme.success
                }
                TruncatedText {
                    id: statusLine
                    objectName: "sidebar-status-line"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: sidebar.pane.statusText
                    font.pixelSize: 11
                    font.weight: 500
                    lineHeight: 14
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text_muted
                    tipAlways: true
                }
            }
        }

        Text {
            objectName: "sidebar-version"
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            Layout.bottomMargin: 6
            leftPadding: 16
            verticalAlignment: Text.AlignVCenter
            text: sidebar.pane.versionLine
            textFormat: Text.PlainText
            font.family: Styles.num12.family
            font.pixelSize: 11
            font.weight: 500
            color: Theme.text_muted
        }
    }
}
