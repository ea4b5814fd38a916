pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumivore

// The context tab's body for the open session: how its context window
// filled up call by call and what it held at the selected call. Without
// loaded context data it shows nothing; without calls, the empty state.
Item {
    id: view
    property SessionDetail detail: null

    ContextViewModel {
        id: contextModel
        detail: view.detail
    }

    EmptyState {
        objectName: "context-empty"
        anchors.fill: parent
        visible: contextModel.loaded && !contextModel.hasCalls
        kind: 2
        title: contextModel.emptyTitle
        description: contextModel.emptyDescription
    }

    Flickable {
        id: body
        objectName: "context-view"
        anchors.fill: parent
        visible: contextModel.hasCalls
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 16 + 24
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 24
            y: 16
            width: body.width - 48
            spacing: 16

            ContextSummary {
                Layout.fillWidth: true
                context: contextModel
            }
            ContextCurve {
                Layout.fillWidth: true
                context: contextModel
            }
            ContextMoments {
                Layout.fillWidth: true
                context: contextModel
            }
            ContextCard {
                Layout.fillWidth: true
                visible: contextModel.hasSnapshot
                context: contextModel
            }
            ContextItems {
                Layout.fillWidth: true
                context: contextModel
            }
        }
    }
}
