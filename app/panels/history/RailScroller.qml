import QtQuick
import Tavrilune.Design

// Scrolls a horizontal rail of cards to a card, in the scroll of a new result list or of
// a new selection, at once where the desktop asks for reduced motion. Where the list
// will stand is worked out from a card it has made already: the cards are all as wide
// and as far apart, so no card is made or laid out to find it. A card further than the
// rail's width away is jumped to, so the cards between are never made; a selection held
// moving (a key held down) keeps the scroll running towards its newest card, each move
// costing no more than the new target.
NumberAnimation {
    id: scroll

    required property ListView list
    // The selection's short scroll.
    property int selectionMilliseconds: 120
    // A scroll is under way: unlike `running`, it stays set while a new target takes
    // over from the last one.
    readonly property bool isMoving: moving
    property bool moving: false
    property bool retargeting: false

    target: list
    property: "contentX"

    onStopped: if (!retargeting) moving = false

    // Where the list stands with the card at `index` in its middle, held within its
    // ends; NaN while it has made no card to measure by.
    function centredX(index) {
        // A changed list places its cards anew only when laid out.
        list.forceLayout()
        let known = list.indexAt(list.contentX + list.width / 2, list.height / 2)
        if (known < 0) known = list.indexAt(list.contentX + 1, list.height / 2)
        const card = known < 0 ? null : list.itemAtIndex(known)
        if (!card) return NaN
        const centre = card.x + (index - known) * (card.width + list.spacing) + card.width / 2
        const start = list.originX - list.leftMargin
        const end = Math.max(start, list.originX + list.contentWidth + list.rightMargin - list.width)
        return Math.min(Math.max(centre - list.width / 2, start), end)
    }

    // Stands at once where the rail shows the card at `index`: the first card from the
    // very start of the rail, any other in its middle.
    function place(index) {
        retargeting = true
        scroll.stop()
        retargeting = false
        moving = false
        if (index <= 0) {
            list.positionViewAtBeginning()
            return
        }
        const to = centredX(index)
        if (isNaN(to)) list.positionViewAtIndex(index, ListView.Center)
        else list.contentX = to
    }

    // Centres the card at `index`.
    function centre(index, isNewResults) {
        retargeting = true
        scroll.stop()
        retargeting = false
        const from = list.contentX
        let to = centredX(index)
        if (isNaN(to)) {
            list.positionViewAtIndex(index, ListView.Center)
            to = list.contentX
            list.contentX = from
        }
        const duration = Theme.reduceMotion ? 0 : isNewResults ? Theme.panelStandardDuration
                                                               : scroll.selectionMilliseconds
        if (Math.abs(to - from) < 0.5 || duration <= 0 || Math.abs(to - from) > list.width) {
            moving = false
            if (Math.abs(to - from) >= 0.5) list.contentX = to
            return
        }
        scroll.from = from
        scroll.to = to
        scroll.duration = duration
        scroll.easing.type = isNewResults ? Theme.panelStandardEasing : Easing.OutQuad
        moving = true
        scroll.start()
    }
}
