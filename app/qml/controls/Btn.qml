import QtQuick
import Lumivore

// The one button. `kind` 0 primary, 1 secondary, anything else ghost; the
// leading visual is an icon (name or "icons/….svg"), the tinted sprite or
// the spinner. Square without a label or with the icon only. Disabled or
// busy: 45 %, no hover or pressed look, default cursor, no click. It never
// takes focus.
Rectangle {
    id: button
    property int kind: 2
    property bool selected: false
    property bool small: false
    property bool large: false
    property bool disabled: false
    property bool busy: false
    property bool success: false
    property bool iconOnly: false
    property string label: ""
    property string tooltip: ""
    property string icon: ""
    property bool sprite: false
    property bool spinner: false
    readonly property bool interactive: !disabled && !busy
    readonly property int cursorShape: pointer.cursorShape
    readonly property color textColor: look.shownText
    readonly property color iconColor: shape.iconColor
    readonly property string shownTooltip: shape.shownTooltip
    signal clicked()

    implicitHeight: shape.height
    implicitWidth: shape.square ? shape.height : content.implicitWidth + 2 * shape.padding
    radius: 6
    color: look.shownBackground
    border.width: shape.borderColor.a > 0 ? 1 : 0
    border.color: shape.borderColor
    opacity: interactive ? 1 : 0.45

    ButtonLook {
        id: shape
        kind: button.kind
        selected: button.selected
        small: button.small
        large: button.large
        success: button.success
        iconOnly: button.iconOnly
        label: button.label
        tooltip: button.tooltip
        icon: button.icon
    }
    StateStyle {
        id: look
        hover: StateStyle.Given
        press: StateStyle.Given
        hovered: pointer.hovered
        pressed: pointer.pressed
        background: shape.background
        textColor: shape.textColor
        hoverBackground: shape.hoverBackground
        hoverTextColor: shape.hoverTextColor
        pressedBackground: shape.pressedBackground
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        Icon {
            objectName: "btn-icon"
            anchors.verticalCenter: parent.verticalCenter
            visible: button.icon !== "" && !button.sprite && !button.spinner
            name: visible ? shape.iconName : ""
            size: shape.iconSize
            color: shape.iconColor
        }
        TintedSprite {
            objectName: "btn-sprite"
            anchors.verticalCenter: parent.verticalCenter
            visible: button.sprite && !button.spinner
            index: 0
            size: 14
            color: shape.textColor
        }
        Spinner {
            objectName: "btn-spinner"
            anchors.verticalCenter: parent.verticalCenter
            visible: button.spinner
            color: shape.textColor
        }
        Text {
            objectName: "btn-label"
            anchors.verticalCenter: parent.verticalCenter
            visible: shape.showLabel
            text: button.label
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            font.pixelSize: shape.fontSize
            font.weight: Font.Medium
            color: look.shownText
        }
    }
    Pointer {
        id: pointer
        interactive: button.interactive
        onClicked: button.clicked()
    }
    // The tooltip shows on inert buttons too.
    HoverHandler {
        id: tipHover
    }
    PlainToolTip {
        text: shape.shownTooltip
        visible: tipHover.hovered && text !== ""
    }
}
