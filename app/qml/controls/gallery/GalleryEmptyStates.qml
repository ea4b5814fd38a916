import QtQuick
import QtQuick.Layouts
import Lumivore

// The gallery's empty states. Its own file: the action is a component made
// here and instantiated by the empty state's loader, which a bound context
// would refuse.
GalleryCard {
    title: "空状态"
    EmptyState {
        objectName: "gallery-empty-state"
        Layout.fillWidth: true
        kind: 1
        title: "正在读取各家 agent 的日志"
        description: "第一次大约需要 1 分钟，读完的会话会先出现在这里；之后每次有新的对话，列表会自己更新。"
        action: Component {
            StandInButton { label: "打开设置" }
        }
    }
    EmptyInline {
        objectName: "gallery-empty-inline"
        Layout.fillWidth: true
        kind: 5
        title: "今天还没有 agent 工作过"
    }
    EmptyInline {
        Layout.fillWidth: true
        kind: 9
        title: "没有找到会话"
        subtitle: "换一个关键词试试"
    }

    // A stand-in for the button of the controls' section.
    component StandInButton: Rectangle {
        id: button
        property string label: ""
        implicitWidth: buttonText.implicitWidth + 24
        implicitHeight: 28
        radius: 6
        color: Theme.ink
        Text {
            id: buttonText
            anchors.centerIn: parent
            text: button.label
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: 500
            color: Theme.text_on_ink
        }
    }
}
