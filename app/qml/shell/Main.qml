import QtQuick
import QtQuick.Window
import Lumivore

Window {
    id: window
    objectName: "main-window"
    width: 1200
    height: 800
    visible: true
    title: "Lumivore"
    color: Theme.bg_canvas
    // The ready-made controls draw with the views' theme.
    palette.window: ViewsTheme.background
    palette.windowText: ViewsTheme.foreground
    palette.base: ViewsTheme.list_background
    palette.alternateBase: ViewsTheme.list_even_background
    palette.text: ViewsTheme.foreground
    palette.button: ViewsTheme.button_background
    palette.buttonText: ViewsTheme.button_foreground
    palette.highlight: ViewsTheme.selection_background
    palette.highlightedText: ViewsTheme.foreground
    palette.link: ViewsTheme.link
    palette.mid: ViewsTheme.border
    palette.dark: ViewsTheme.switch_background
    palette.light: ViewsTheme.secondary_background
    palette.placeholderText: ViewsTheme.muted_foreground
    palette.toolTipBase: ViewsTheme.popover_background
    palette.toolTipText: ViewsTheme.popover_foreground
}
