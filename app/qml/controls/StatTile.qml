import QtQuick
import Lumivore

// A day statistics tile: the KPI tile's look, the value split into number
// and unit, the caption as sub line and, when not empty, as tooltip.
KpiTile {
    id: stat
    required property string valueText
    property string caption: ""

    value: CardRules.numberPart(valueText)
    unit: CardRules.unitPart(valueText)
    sub: caption
}
