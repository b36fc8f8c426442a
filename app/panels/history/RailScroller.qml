import QtQuick
import Tavrilune.Design

// Scrolls a horizontal rail of cards to a card: worked out where the list would stand,
// then moved there in the scroll of a new result list or of a new selection, at once
// where the desktop asks for reduced motion.
NumberAnimation {
    id: scroll

    required property ListView list
    // The selection's short scroll.
    property int selectionMilliseconds: 120

    target: list
    property: "contentX"

    // Centres the card at `index`.
    function centre(index, isNewResults) {
        scroll.stop()
        const from = list.contentX
        list.positionViewAtIndex(index, ListView.Center)
        const to = list.contentX
        const duration = Theme.reduceMotion ? 0 : isNewResults ? Theme.panelStandardDuration
                                                               : scroll.selectionMilliseconds
        if (duration <= 0 || Math.abs(to - from) < 0.5) return
        list.contentX = from
        scroll.from = from
        scroll.to = to
        scroll.duration = duration
        scroll.easing.type = isNewResults ? Theme.panelStandardEasing : Easing.OutQuad
        scroll.start()
    }
}
