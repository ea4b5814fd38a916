import QtQuick
import Lumivore

// A drop shadow behind `target`: black at `shadowAlpha`, moved down by
// `offsetY`, blurred by `blur`, for a box with corners of `radius`. Place it
// before the target among the same parent's children. `token` names a
// shadow token of the palette ("shadow_sm", "shadow_md"), which then gives
// the three values in the current mode.
BorderImage {
    id: shadow
    required property Item target
    property string token: ""
    property real offsetY: token === "shadow_sm" ? Theme.shadowSmY : token === "shadow_md" ? Theme.shadowMdY : 0
    property real blur: token === "shadow_sm" ? Theme.shadowSmBlur : token === "shadow_md" ? Theme.shadowMdBlur : 0
    property real shadowAlpha: token === "shadow_sm" ? Theme.shadowSmAlpha
                             : token === "shadow_md" ? Theme.shadowMdAlpha : 0
    property real radius: 0

    readonly property int reach: Shadows.reach(blur)
    readonly property int patchBorder: Shadows.border(blur, radius)

    x: target.x - reach
    y: target.y - reach + offsetY
    width: target.width + 2 * reach
    height: target.height + 2 * reach
    border.left: patchBorder
    border.top: patchBorder
    border.right: patchBorder
    border.bottom: patchBorder
    source: Shadows.source(blur, shadowAlpha, radius)
}
