import QtQuick
import Lumivore

// The list pane's no-hit state. Its own file: the widen button is a
// component made here and instantiated by the empty state's loader, which
// a bound context would refuse.
EmptyState {
    id: noHit
    required property Workbench workbench
    readonly property ListPaneModel model: workbench.listPane

    objectName: "list-no-hit"
    kind: 2
    title: model.noHitTitle
    description: model.noHitDescription
    action: model.widen ? widenButton : null

    Component {
        id: widenButton
        Btn {
            objectName: "widen"
            kind: 1
            label: "改为全部时间"
            // The loader makes it elsewhere, so the linter cannot see this file's ids.
            onClicked: noHit.workbench.widenRange() // qmllint disable unqualified
        }
    }
}
