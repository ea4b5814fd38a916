import QtQuick

// Placeholder; the token sheet replaces it.
Item {
    objectName: "token-sheet"
    width: 800
    height: 600
}
