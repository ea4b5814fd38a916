import Lumivore

// The clickable chip; what a click does is the caller's (`onClicked`).
Chip {
    clickable: true
}
