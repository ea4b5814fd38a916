import QtQuick
import QtQuick.Layouts
import Lumivore

// The window's content: the guide alone, or the sidebar and the page with
// the AI set-up dialog over them. Each slot's view comes with its own work
// and stays empty until then. This is the outermost key scope: the
// workbench's context and the global keys.
KeyScope {
    id: content
    objectName: "window-keys"
    keyContext: KeyContext.Workbench
    globalKeys: true
    handler: content.views ? content.views.workbenchKeys : null
    focus: true

    // The window's view models; none in a view loaded without a window.
    property WindowViews views: null

    // The slots' views; each view's own work supplies its component. The
    // views that the window may never show are documents of their own (a
    // root with a `views` property), loaded only when their slot fills.
    property url guideView
    property Component sidebarView: null
    property Component sessionsPage: null
    property url dashboardPage
    property url journalPage
    property url askPage
    property url settingsPage
    property url dialogView

    // Fills a slot with a view document, given the window's view models,
    // once: a slot already holding it keeps its view.
    function fill(slot: Loader, view: url) {
        const wanted = String(view);
        if (wanted !== "" && String(slot.source) !== wanted)
            slot.setSource(view, {
                "views": content.views
            });
    }

    // A page slot, made when its page first shows and kept from then on.
    component PageSlot: Loader {
        required property int page
        property int shownPage: 0
        property bool visited: false
        // The page's document, when it has one.
        property url view
        readonly property bool current: shownPage === page
        active: visited
        onCurrentChanged: if (current) visited = true
        onVisitedChanged: content.fill(this, view)
        Component.onCompleted: if (current) visited = true
    }

    // Without a launch the slots show the start's state.
    WindowComposition {
        id: startComposition
    }
    readonly property WindowComposition composition: content.views ? content.views.composition : startComposition

    Loader {
        objectName: "guide-slot"
        anchors.fill: parent
        active: content.composition.guide
        visible: content.composition.guide
        Component.onCompleted: if (active) content.fill(this, content.guideView)
        onActiveChanged: {
            if (active) {
                content.fill(this, content.guideView);
            } else {
                // A later guide is a new one; the guide held the focus: the
                // window's keys come back here.
                source = "";
                content.forceActiveFocus();
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        visible: content.composition.sidebar

        Loader {
            objectName: "sidebar-slot"
            Layout.preferredWidth: 220
            Layout.fillHeight: true
            sourceComponent: content.sidebarView
        }

        // A page is made when first shown, so the window opens with the
        // current one only; hidden pages keep their state.
        StackLayout {
            objectName: "page-slots"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: content.composition.page

            PageSlot {
                objectName: "sessions-slot"
                page: 0
                shownPage: content.composition.page
                sourceComponent: content.sessionsPage
            }
            PageSlot {
                objectName: "dashboard-slot"
                page: 1
                shownPage: content.composition.page
                view: content.dashboardPage
            }
            PageSlot {
                objectName: "journal-slot"
                page: 2
                shownPage: content.composition.page
                view: content.journalPage
            }
            PageSlot {
                objectName: "ask-slot"
                page: 3
                shownPage: content.composition.page
                view: content.askPage
            }
            PageSlot {
                objectName: "settings-slot"
                page: 4
                shownPage: content.composition.page
                view: content.settingsPage
            }
        }
    }

    Loader {
        objectName: "dialog-slot"
        anchors.fill: parent
        active: content.composition.sidebar && content.composition.dialog
        Component.onCompleted: if (active) content.fill(this, content.dialogView)
        onActiveChanged: {
            if (active)
                content.fill(this, content.dialogView);
            else
                source = "";
        }
    }
}
