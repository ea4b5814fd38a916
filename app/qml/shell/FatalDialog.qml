import QtQuick
import QtQuick.Dialogs
import QtQuick.Window

// The stop at launch, shown where a window system is up; closing it ends
// the program.
Window {
    id: window
    objectName: "fatal-window"
    required property string message
    width: 480
    height: 200
    visible: true
    title: "Lumivore"
    onClosing: Qt.quit()

    MessageDialog {
        objectName: "fatal-dialog"
        title: "Lumivore"
        text: window.message
        onAccepted: Qt.quit()
        onRejected: Qt.quit()
        Component.onCompleted: open()
    }
}
