import QtQuick
import Lumivore

// The change of a value against its previous one, red for a significant
// rise, green for a significant fall, muted otherwise.
Text {
    id: change
    property real current: 0
    property real previous: 0
    readonly property int tone: CardRules.changeTone(current, previous)

    text: CardRules.changeText(current, previous)
    textFormat: Text.PlainText
    font: Styles.num12
    lineHeight: Styles.num12LineHeight
    lineHeightMode: Text.FixedHeight
    color: tone === CardRules.Up ? Theme.up : tone === CardRules.Down ? Theme.down : Theme.text_muted
}
