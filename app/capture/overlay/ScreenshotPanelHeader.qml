import QtQuick
import QtQuick.Layouts
import Tavrilune.Design
import Tavrilune.Capture

// The toolbar's header row in the look of the theme's buttons: a technical, pixel or
// brutal rule with the title, the detail and a badge. Soft and glass buttons have none,
// and an invisible header takes no room in its column.
Item {
    id: header

    property string title
    property string detail
    readonly property string variant: Theme.buttonChrome === "technical" || Theme.buttonChrome === "pixel"
                                      || Theme.buttonChrome === "brutal" ? Theme.buttonChrome : ""

    visible: variant !== ""
    implicitHeight: variant === "technical" ? technical.implicitHeight
                  : variant === "pixel" ? pixel.implicitHeight
                  : variant === "brutal" ? brutal.implicitHeight : 0

    RowLayout {
        id: technical
        objectName: "technicalHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        visible: header.variant === "technical"
        spacing: 6

        Rectangle {
            implicitWidth: 4
            implicitHeight: 12
            color: Theme.accent
        }
        Text {
            text: header.title
            font: ScreenshotToolbarChrome.font(9, "bold", true, true)
            color: Theme.accent
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.opacity(Theme.accentSecondary, 0.55)
        }
        Text {
            text: header.detail
            font: ScreenshotToolbarChrome.font(9, "bold", true)
            color: Theme.textSecondary
        }
        HeaderBadge {
            text: "EDIT"
            font: ScreenshotToolbarChrome.font(8, "heavy", true)
            color: Theme.accentForeground
            horizontalPadding: 5
            Layout.preferredHeight: 14
            ChromeShape {
                anchors.fill: parent
                z: -1
                role: "control"
                corner: 3
                fillColor: Theme.accent
            }
        }
    }

    RowLayout {
        id: pixel
        objectName: "pixelHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        visible: header.variant === "pixel"
        spacing: 6

        Row {
            spacing: 2
            Rectangle { width: 4; height: 4; color: Theme.accent }
            Rectangle { width: 4; height: 4; color: Theme.accentSecondary }
        }
        Text {
            text: header.title
            font: ScreenshotToolbarChrome.font(9, "black", true)
            color: Theme.accent
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 2
            color: Theme.borderSubtle
        }
        Text {
            text: header.detail
            font: ScreenshotToolbarChrome.font(9, "bold", true)
            color: Theme.textSecondary
        }
        HeaderBadge {
            text: "SLOT"
            font: ScreenshotToolbarChrome.font(8, "black", true)
            color: Theme.accentForeground
            horizontalPadding: 5
            Layout.preferredHeight: 14
            ChromeShape {
                anchors.fill: parent
                z: -1
                role: "control"
                corner: 3
                accentGradient: "pixel"
            }
        }
    }

    RowLayout {
        id: brutal
        objectName: "brutalHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        visible: header.variant === "brutal"
        spacing: 7

        Text {
            text: header.title
            font: ScreenshotToolbarChrome.namedFont("Impact", 12)
            color: Theme.accent
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 2
            color: Theme.textPrimary
        }
        Text {
            text: header.detail
            font: ScreenshotToolbarChrome.namedFont("Menlo-Bold", 9)
            color: Theme.textPrimary
        }
        HeaderBadge {
            text: "RAW"
            font: ScreenshotToolbarChrome.namedFont("Menlo-Bold", 8)
            color: Theme.textPrimary
            horizontalPadding: 6
            Layout.preferredHeight: 16
            Rectangle {
                anchors.fill: parent
                z: -1
                color: Theme.accentSecondary
            }
        }
    }

    // A short label on its own background, its padding on both sides.
    component HeaderBadge: Text {
        property real horizontalPadding: 0
        leftPadding: horizontalPadding
        rightPadding: horizontalPadding
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
