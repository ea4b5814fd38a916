import QtQuick
import Lumivore

// The context tab's body over the open session's context data.
Item {
    property SessionDetail detail: null
}
