import QtQuick
import QtQuick.Layouts
import Lumivore

// The card of an AI result: a tinted head "{baseId}-head" naming the result
// and showing its progress, and the result below when there is one.
Rectangle {
    id: card
    property string baseId: "ai"
    property string title: ""
    property string detail: ""
    property string preferredDetail: ""
    // While running, the spinner and this text replace both details.
    property bool running: runningText !== ""
    property string runningText: ""
    property bool stale: false
    // -1: no fold mark; 0 folded; 1 expanded.
    property int expanded: -1
    property bool headClickable: false
    // The result; none: the head is the whole card.
    default property alias body: bodySlot.data
    // Items at the right end of the head, in order.
    property alias trailing: trailingRow.data
    // Off: the head is the whole card, whatever the body holds.
    property bool showsBody: true
    readonly property bool hasBody: showsBody && bodySlot.children.length > 0
    readonly property string shownDetail: preferredDetail !== "" ? preferredDetail : detail
    // The body's text style: 14 px on a 21 px line in `text`.
    readonly property int bodyFontSize: 14
    readonly property int bodyLineHeight: 21
    signal headClicked()

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 2
    radius: 8
    color: Theme.bg_raised
    border.width: 1
    border.color: Theme.ai_border

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        Item {
            id: head
            objectName: card.baseId + "-head"
            readonly property int cursorShape: pointer.cursorShape
            Layout.fillWidth: true
            Layout.preferredHeight: 40

            RoundedBox {
                anchors.fill: parent
                color: Theme.ai_bg
                borderColor: Theme.ai_border
                topLeftRadius: 7
                topRightRadius: 7
                bottomLeftRadius: card.hasBody ? 0 : 7
                bottomRightRadius: card.hasBody ? 0 : 7
                borderBottom: card.hasBody ? 1 : 0
            }
            Pointer {
                id: pointer
                interactive: card.headClickable
                onClicked: card.headClicked()
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8

                Icon {
                    objectName: "ai-fold"
                    visible: card.expanded >= 0
                    name: card.expanded > 0 ? "chevron-down" : card.expanded === 0 ? "chevron-right" : ""
                    size: 14
                    color: Theme.text_muted
                }
                Image {
                    objectName: "ai-brand"
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    // Qt 6.4's type descriptions lack QSize, so qmllint cannot type this property.
                    sourceSize: Qt.size(16, 16) // qmllint disable type
                    source: Assets.roundedBrandSource(4)
                }
                Text {
                    objectName: "ai-title"
                    text: card.title
                    textFormat: Text.PlainText
                    wrapMode: Text.NoWrap
                    font.pixelSize: 14
                    font.weight: 600
                    lineHeight: 20
                    lineHeightMode: Text.FixedHeight
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.ai_text
                }
                RowLayout {
                    visible: card.running
                    Layout.minimumWidth: 0
                    Layout.maximumWidth: implicitWidth
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    spacing: 6
                    Spinner {
                        objectName: "ai-spinner"
                        color: Theme.text_muted
                        visible: card.running
                    }
                    TruncatedText {
                        id: runningLabel
                        objectName: "ai-running"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        text: card.runningText
                        font.pixelSize: 12
                        lineHeight: 17
                        lineHeightMode: Text.FixedHeight
                        color: Theme.text_muted
                        tipAlways: true
                    }
                }
                TruncatedText {
                    id: detailLabel
                    objectName: "ai-head-text"
                    visible: !card.running && card.shownDetail !== ""
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    Layout.minimumWidth: 0
                    text: card.shownDetail
                    font.pixelSize: 12
                    lineHeight: 17
                    lineHeightMode: Text.FixedHeight
                    color: Theme.text_muted
                    tipAlways: true
                }
                // Pushes the pill and the trailing items to the right edge.
                Item {
                    objectName: "ai-spacer"
                    visible: card.running || card.shownDetail === ""
                    Layout.fillWidth: true
                }
                Pill {
                    objectName: "ai-stale"
                    visible: card.stale
                    tone: 3
                    text: "会话之后有更新"
                }
                Row {
                    id: trailingRow
                    spacing: 8
                }
            }
        }
        Item {
            objectName: "ai-body"
            visible: card.hasBody
            Layout.fillWidth: true
            // Qt 6.4's type descriptions lack QRectF, so qmllint cannot type childrenRect.
            implicitHeight: bodySlot.childrenRect.height + 28 // qmllint disable type
            Item {
                id: bodySlot
                x: 16
                y: 14
                width: parent.width - 32
                // Qt 6.4's type descriptions lack QRectF, so qmllint cannot type childrenRect.
                height: childrenRect.height // qmllint disable type
            }
        }
    }
}
