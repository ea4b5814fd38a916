import QtQuick
import QtQuick.Layouts
import Lumivore

// A day's or a week's AI report: running, done, failed or none, as the
// card's model says; its buttons ask the model to start the report.
AiHeader {
    id: view
    required property ReportCard card

    baseId: "report-" + (card ? card.reportId : "")
    title: card ? card.kind : ""
    detail: card && card.state === 1 ? card.meta : ""
    runningText: card && card.state === 0 ? card.runningText : ""
    stale: card ? card.stale : false
    // A running report with nothing stored yet shows no body strip.
    showsBody: card !== null && (card.hasBody || card.state === 2 || card.state === 3)
    trailing: [
        Btn {
            visible: view.card !== null && view.card.action !== ""
            objectName: view.card ? view.card.reportId + "-" + view.card.action : ""
            kind: 2
            small: true
            icon: "rotate-cw"
            label: view.card ? view.card.action : ""
            onClicked: view.card.generate()
        }
    ]

    ColumnLayout {
        visible: view.card !== null
        width: parent ? parent.width : 0
        spacing: 0

        MarkdownView {
            objectName: view.card ? "md-" + view.card.reportId : ""
            visible: view.card !== null && view.card.hasBody
            Layout.fillWidth: true
            lineHeight: 1.65
            source: view.card ? view.card.content : ""
        }
        RowLayout {
            visible: view.card !== null && view.card.state === 2
            Layout.fillWidth: true
            spacing: 12
            Illustration {
                // Qt 6.4's type descriptions lack Layout.alignment's type and the Qt enums.
                Layout.alignment: Qt.AlignTop // qmllint disable type
                kind: 6
                size: 36
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop // qmllint disable type
                spacing: 6
                Icon {
                    Layout.topMargin: 2
                    Layout.alignment: Qt.AlignTop // qmllint disable type
                    name: "circle-x"
                    size: 14
                    color: Theme.danger
                }
                Text {
                    objectName: "report-failure"
                    Layout.fillWidth: true
                    text: view.card ? view.card.failure : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    lineHeight: 17
                    lineHeightMode: Text.FixedHeight
                    color: Theme.danger
                }
            }
        }
        EmptyState {
            visible: view.card !== null && view.card.state === 3
            Layout.fillWidth: true
            kind: 3
            title: view.card ? view.card.emptyTitle : ""
            description: view.card ? view.card.emptyText : ""
            action: Component {
                Btn {
                    objectName: view.card ? view.card.reportId + "-make" : "" // qmllint disable unqualified
                    kind: 0
                    sprite: true
                    label: view.card ? "生成" + view.card.kind : "" // qmllint disable unqualified
                    onClicked: view.card.generate() // qmllint disable unqualified
                }
            }
        }
    }
}
