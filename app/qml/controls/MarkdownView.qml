import QtQuick
import Lumivore

// An AI answer, report or review rendered from Markdown: compact headings,
// tinted inline code and code blocks on rounded subtle panels. It loads no
// resource (images show their alternative text) and opens links only
// through the application's link opener.
Item {
    id: view
    property string source
    property alias font: edit.font
    // Relative to the font's own line; 0 keeps the rich text's default.
    property alias lineHeight: markdown.lineHeight
    // Set, a clicked link goes to `linkClicked` instead of the opener.
    property bool handlesLinks: false
    signal linkClicked(string link)

    implicitWidth: edit.implicitWidth
    implicitHeight: source === "" ? 0 : edit.contentHeight

    MarkdownDocument {
        id: markdown
        source: view.source
        document: edit.textDocument
    }

    // Behind the text, one rounded panel per code block's frame.
    Item {
        x: edit.x
        y: edit.y
        Repeater {
            model: markdown.panels
            Rectangle {
                // A QRectF; Qt 6.4's qmllint does not know the rect type.
                required property var modelData
                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height
                radius: 6
                color: Theme.bg_subtle
            }
        }
    }

    TextEdit {
        id: edit
        width: view.width
        visible: view.source !== ""
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        text: markdown.html
        color: Theme.text
        selectionColor: Theme.accent_bg
        selectedTextColor: Theme.text
        font.pixelSize: 14
        onLinkActivated: link => {
            if (view.handlesLinks)
                view.linkClicked(link)
            else
                LinkOpener.openExternalLink(link)
        }

        HoverHandler {
            // Qt 6.4's type descriptions lack cursorShape and the cursor names.
            cursorShape: edit.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor // qmllint disable type property
        }
    }
}
