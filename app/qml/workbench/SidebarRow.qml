import Lumivore

// One row of the sidebar's model: a page or a scope, selected as the
// workbench says; a click goes to its page or scope.
NavRow {
    id: item
    required property Workbench workbench
    required property string rowId
    required property string icon
    // Its count and selected roles share their names with the row's own.
    required property var model
    required property int page
    required property int scopeKind
    required property int agent
    required property string project

    objectName: rowId
    mark: icon !== "" ? NavRow.IconMark : NavRow.DotMark
    iconName: icon
    markColor: Theme.agentColor(agent)
    count: model.count
    selected: model.selected
    hasCount: model.count >= 0
    focused: workbench.sidebarFocused

    Pointer {
        onClicked: {
            if (item.page >= 0)
                item.workbench.navigatePage(item.page)
            else
                item.workbench.navigateScope(item.scopeKind, item.agent, item.project)
        }
    }
}
