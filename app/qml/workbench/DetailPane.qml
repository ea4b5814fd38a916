import QtQuick
import Lumivore

// The open session's pane; its own work fills it.
Item {
    property SessionDetail detail: null
    property Workbench workbench: null
}
