import QtQuick
import Tavrilune.Design

// Brings the selected row or tile of a list or grid into view with the least movement,
// moving with the quick motion unless motion is reduced. Only a change of the selection
// index scrolls.
QtObject {
    id: root

    required property Flickable view

    readonly property NumberAnimation motion: NumberAnimation {
        target: root.view
        property: "contentY"
        duration: Theme.reduceMotion ? 0 : Theme.hoverDuration
        easing.type: Theme.hoverEasing
    }

    function scrollTo(from, to) {
        motion.stop()
        if (Math.abs(to - from) < 0.5 || Theme.reduceMotion) {
            view.contentY = to
            return
        }
        view.contentY = from
        motion.from = from
        motion.to = to
        motion.start()
    }

    // The least movement from `from` that shows the content span top … bottom.
    function contain(from, top, bottom) {
        if (top < from) return top
        if (bottom > from + view.height) return Math.min(top, bottom - view.height)
        return from
    }

    // The row or tile at `index` of a ListView or GridView.
    function revealIndex(index) {
        if (index < 0 || index >= view.count) return
        const from = view.contentY
        motion.stop()
        view.positionViewAtIndex(index, ListView.Contain)
        const to = view.contentY
        scrollTo(from, to)
    }

    // An item inside row `row` whose content span is given by `span(rowItem)`; the row is
    // built first when it lies out of view.
    function revealInRow(row, span) {
        if (row < 0 || row >= view.count) return
        const from = view.contentY
        motion.stop()
        view.positionViewAtIndex(row, ListView.Contain)
        const rowItem = view.itemAtIndex(row)
        const range = rowItem ? span(rowItem) : null
        const to = range ? contain(from, range.top, range.bottom) : view.contentY
        scrollTo(from, to)
    }
}
