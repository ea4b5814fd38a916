import QtQuick
import QtQuick.Layouts
import Lumivore
import Lumivore.Testing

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
            Btn { kind: 0; label: "打开设置" }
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
}
