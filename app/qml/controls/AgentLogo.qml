import QtQuick
import Lumivore

// An agent's logo at side × side with its corners rounded by 0.22 × side;
// the logo itself is decoded once for every view that shows it.
Image {
    id: logo
    required property int agent
    property real side: 20

    width: side
    height: side
    // Qt 6.4's type descriptions lack QSize, so qmllint cannot type this property.
    sourceSize: Qt.size(side, side) // qmllint disable type
    source: Assets.agentLogoSource(agent, side)
    smooth: true
}
