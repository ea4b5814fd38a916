import QtQuick
import Lumivore

// The toolbar row: tab, match counter, mine-only, then copy-resume,
// "AI 回顾" and "更多" at the right end.
Flow {
    id: bar
    property Workbench workbench: null
    property int windowWidth: 0
    property bool reviewRunning: false

    spacing: 8

    DetailToolbarModel {
        id: vm
        workbench: bar.workbench
        windowWidth: bar.windowWidth
        reviewRunning: bar.reviewRunning
    }

    SegmentedControl {
        id: tab
        name: "tab"
        options: vm.tabOptions
        selected: vm.tab
        onPicked: value => bar.workbench.loadContext(value === 1)
    }
    Rectangle {
        id: counter
        objectName: "hit-counter"
        visible: vm.counterShown
        implicitWidth: counterRow.implicitWidth + 10
        implicitHeight: 26
        radius: 6
        color: Theme.hit_bg
        Row {
            id: counterRow
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            TruncatedText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 200)
                text: vm.counterQuery
                font.pixelSize: 12
                color: Theme.text
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: vm.counter
                font: Styles.num12
                color: Theme.text
            }
            Btn {
                objectName: "hit-prev"
                small: true
                icon: "chevron-up"
                tooltip: "上一处"
                onClicked: bar.workbench.prevHit()
            }
            Btn {
                objectName: "hit-next"
                small: true
                icon: "chevron-down"
                tooltip: "下一处"
                onClicked: bar.workbench.nextHit()
            }
        }
    }
    Btn {
        id: mineOnly
        objectName: "mine-only"
        visible: vm.mineOnlyShown
        selected: bar.workbench ? bar.workbench.mineOnly : false
        iconOnly: vm.compact
        icon: "user"
        label: "只看我的消息"
        tooltip: "只显示你的提问，AI 的回复和工具调用折叠成一行，点开可展开"
        onClicked: bar.workbench.toggleMineOnly()
    }
    // The spacer takes what is left of its line once the buttons after it
    // that fit there are placed; computed from the items' widths, never from
    // its own position, which the row sets from this width.
    Item {
        width: vm.spacerWidth(bar.width, bar.spacing,
                              [tab.visible ? tab.width : 0, counter.visible ? counter.width : 0,
                               mineOnly.visible ? mineOnly.width : 0],
                              [copyResume.visible ? copyResume.width : 0, review.width, more.width])
        height: 1
    }
    Btn {
        id: copyResume
        objectName: "copy-resume"
        visible: vm.copyShown
        kind: 1
        iconOnly: vm.compact
        icon: vm.copyIcon
        label: vm.copyLabel
        success: vm.copySuccess
        onClicked: bar.workbench.copyToClipboard()
    }
    Btn {
        id: review
        objectName: "ai-review"
        kind: 1
        iconOnly: vm.compact
        sprite: true
        label: "AI 回顾"
        disabled: vm.reviewDisabled
        onClicked: bar.workbench.aiReview()
    }
    Btn {
        id: more
        objectName: "more"
        iconOnly: vm.compact
        icon: "ellipsis"
        label: "更多"
        onClicked: vm.showMore(more.mapToItem(null, moreHover.point.position)) // qmllint disable type
        HoverHandler {
            id: moreHover
        }
    }
}
