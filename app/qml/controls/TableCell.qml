import QtQuick
import QtQuick.Layouts
import Lumivore

// One cell of a table or header row, sized by its column spec; its content
// sits at the right edge when the column is right-aligned.
Item {
    id: cell
    required property ColumnSpec spec
    readonly property bool fixed: CardRules.isFixedColumn(spec.kind)

    Layout.fillWidth: !fixed
    Layout.preferredWidth: fixed ? spec.width : 0
    Layout.minimumWidth: fixed ? spec.width : 0
    Layout.maximumWidth: fixed ? spec.width : Number.POSITIVE_INFINITY
    Layout.fillHeight: true
    clip: true
}
