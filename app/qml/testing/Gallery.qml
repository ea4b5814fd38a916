import QtQuick
import Lumivore
import Lumivore.Testing

// Every control of the library in its states, the four sections one above
// the other, each at the size it has on its own. A test view, not reachable
// from the application.
Rectangle {
    id: gallery
    objectName: "gallery"
    required property GalleryModel model

    width: 1280
    height: sections.implicitHeight
    color: Theme.bg_canvas

    Column {
        id: sections
        width: parent.width

        GalleryControls {
            width: sections.width
            model: gallery.model.controls
        }
        GalleryCards {
            width: sections.width
            model: gallery.model.cards
        }
        GalleryCharts {
            width: sections.width
            height: 900
            model: gallery.model.charts
        }
        GalleryMarkdown {
            width: sections.width
            model: gallery.model.markdown
        }
    }
}
