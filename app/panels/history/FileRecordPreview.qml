import QtQuick
import Tavrilune.History

// The first file of a file record as its card shows it: faded while the summary says
// that file is gone.
Item {
    id: preview

    property string recordId
    property var paths: []
    // The record's summary once the card has it: { firstExists: bool }, else null.
    property var summary: null
    // The thumbnail came, or changed.
    signal shownChanged()

    FileRecordThumbnail {
        objectName: "fileThumbnail"
        anchors.fill: parent
        recordId: preview.recordId
        paths: preview.paths
        cornerRadius: 6
        opacity: preview.summary && !preview.summary.firstExists ? 0.45 : 1
        onThumbnailChanged: preview.shownChanged()
    }
}
