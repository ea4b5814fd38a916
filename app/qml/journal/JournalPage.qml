import QtQuick
import QtQuick.Layouts
import Lumivore

// The journal page: the list column of days or weeks on the left, the
// chosen day or week on the right. Everything shown comes from the model.
Rectangle {
    id: page
    objectName: "journal-page"
    required property Journal model
    // The window's workbench, whose focus cycle the list joins; none in a
    // view loaded without a window.
    property Workbench workbench: null

    color: Theme.bg_canvas

    // The page stands beside the 220 px sidebar.
    function tellModel() {
        page.model.windowWidth = page.width + 220
        page.model.active = page.visible
    }
    onWidthChanged: tellModel()
    onVisibleChanged: tellModel()
    Component.onCompleted: {
        tellModel()
        page.model.focusDetail.connect(() => detail.forceActiveFocus())
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        JournalList {
            id: list
            Layout.preferredWidth: 240
            Layout.fillHeight: true
            model: page.model
            workbench: page.workbench
        }
        FocusScope {
            id: detail
            objectName: "journal-detail"
            Layout.fillWidth: true
            Layout.fillHeight: true
            activeFocusOnTab: true

            Loader {
                anchors.fill: parent
                sourceComponent: page.model.mode === 0 ? dayPane : weekPane
            }
            Component {
                id: dayPane
                DayPane {
                    model: page.model // qmllint disable unqualified
                }
            }
            Component {
                id: weekPane
                WeekPane {
                    model: page.model // qmllint disable unqualified
                }
            }
        }
    }
}
