import QtQuick
import QtQuick.Layouts
import Lumivore

// One cell of a table or header row, the `column`-th of `columns`: a fixed
// column keeps its width, the others share the free width equally. Cells
// pair with the plans in order; a cell without a plan is not shown. Its
// content is centred vertically, at the right edge in a right-aligned
// column; give it Layout.fillWidth to take the whole cell.
Item {
    id: cell
    required property TableColumns columns
    required property int column
    default property alias content: holder.data

    readonly property bool paired: CardRules.cellShown(column, columns.plans.length)
    readonly property ColumnPlan plan: paired ? columns.plans[column] : null
    readonly property bool fixed: plan !== null && CardRules.isFixedColumn(plan.kind)
    readonly property real fixedWidth: fixed ? plan.width : 0

    visible: paired
    Layout.fillWidth: !fixed
    Layout.fillHeight: true
    Layout.preferredWidth: fixedWidth
    Layout.minimumWidth: fixedWidth
    Layout.maximumWidth: fixed ? fixedWidth : Infinity
    clip: true

    RowLayout {
        id: holder
        anchors.fill: parent
        spacing: 0
        // Qt 6.4's type descriptions lack layoutDirection's type and the Qt enums.
        layoutDirection: cell.plan !== null && cell.plan.rightAlign ? Qt.RightToLeft : Qt.LeftToRight // qmllint disable type
    }
}
