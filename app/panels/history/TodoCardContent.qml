import QtQuick
import QtQuick.Layouts
import Tavrilune.Design

// The inside of a todo's card: "待办", its age and completion mark; the title (struck
// through once done) and detail; its category and due status. A completed todo fades.
Item {
    id: root

    // The todo's card value (HistoryCardValues).
    property var card: ({})
    // A new card value after the card was first drawn.
    signal shownChanged()

    onCardChanged: shownChanged()

    readonly property bool isCompleted: card.isCompleted === true

    opacity: isCompleted ? 0.62 : 1

    RowLayout {
        id: header
        x: 12
        y: 10
        width: root.width - 24
        spacing: Units.spacingM

        Text {
            Layout.minimumWidth: implicitWidth
            text: "待办"
            font: ControlStyle.systemFont(12, "semibold")
            color: Theme.success
        }

        Text {
            objectName: "age"
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: 0
            text: root.card.ageText ?? ""
            font: ControlStyle.systemFont(10, "medium")
            color: Theme.textMuted
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
        }

        SymbolImage {
            objectName: "completionMark"
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            name: root.isCompleted ? "checkmark.circle.fill" : "circle"
            pointSize: 12
            color: root.isCompleted ? Theme.success : Theme.textDim
        }
    }

    Column {
        id: body
        x: 12
        y: header.y + header.height + 6
        width: root.width - 24
        height: Math.max(0, footer.y - 8 - y)
        spacing: 5

        Text {
            objectName: "todoTitle"
            width: parent.width
            height: Math.min(implicitHeight, body.height)
            text: root.card.title ?? ""
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.family: titleFont.family
            font.pixelSize: titleFont.pixelSize
            font.weight: titleFont.weight
            font.strikeout: root.isCompleted
            color: root.isCompleted ? Theme.textDim : Theme.textPrimary

            readonly property font titleFont: ControlStyle.systemFont(13, "medium")
        }

        Text {
            objectName: "todoDetail"
            width: parent.width
            height: Math.max(0, Math.min(implicitHeight, body.height - y))
            visible: text !== ""
            text: root.card.detail ?? ""
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: ControlStyle.systemFont(11)
            color: Theme.textMuted
        }
    }

    RowLayout {
        id: footer
        x: 12
        y: root.height - 10 - height
        width: root.width - 24
        spacing: Units.spacingS

        SymbolLabel {
            objectName: "category"
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: 0
            text: root.card.categoryPath ?? ""
            symbol: "folder"
            pointSize: 13
            font: ControlStyle.systemFont(10, "medium")
            color: Theme.textMuted
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
        }

        SymbolLabel {
            objectName: "dueStatus"
            Layout.minimumWidth: implicitWidth
            visible: root.card.hasDueStatus === true
            text: root.card.dueText ?? ""
            symbol: root.card.dueSymbol ?? ""
            pointSize: 13
            font: ControlStyle.systemFont(10, "medium")
            color: Theme[root.card.dueAccent ?? "textMuted"]
        }
    }
}
