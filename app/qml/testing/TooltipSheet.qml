import QtQuick
import Lumivore

// The tooltips as they stand open over a view, for the screenshot tool: a
// short plain one and one long enough to wrap.
Rectangle {
    id: sheet
    color: Theme.bg_canvas

    Rectangle {
        x: 24
        y: 64
        width: 120
        height: 24
        radius: 6
        color: Theme.bg_subtle
        PlainToolTip {
            objectName: "short-tip"
            visible: true
            text: "点一根柱跳到那一周的回顾"
        }
    }
    Rectangle {
        x: 24
        y: 200
        width: 120
        height: 24
        radius: 6
        color: Theme.bg_subtle
        PlainToolTip {
            objectName: "long-tip"
            visible: true
            text: "自动找到本机装过的 agent。只读取，从不修改。关掉「纳入」的 agent 不再扫描，也不出现在列表、看板和日报里。"
        }
    }
}
