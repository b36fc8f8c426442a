pragma ComponentBehavior: Bound

import QtQuick
import Tavrilune.Design
import Tavrilune.Collage

// The collage panel's right column: the templates of the canvas ratio (favourites
// first), the style presets and lengths, the two colours and the background image.
Column {
    id: root

    required property CollagePanelModel panel

    readonly property var style: panel.collageStyle
    readonly property real innerWidth: width - 28

    topPadding: 14
    bottomPadding: 14
    leftPadding: 14
    rightPadding: 14
    spacing: 20

    CollageSettingsSection {
        objectName: "templateSection"
        width: root.innerWidth
        title: "版式"
        accessory: Text {
            objectName: "slotCountLabel"
            text: root.panel.slotCount + " 张"
            font: Theme.hintFont
            color: Theme.textDim
        }

        Grid {
            id: templates
            objectName: "templateGrid"
            columns: 3
            columnSpacing: 6
            rowSpacing: 6
            readonly property real tileWidth: (root.innerWidth - 2 * columnSpacing) / 3

            Repeater {
                model: root.panel.templatesForAspect

                CollageTemplateTile {
                    required property var modelData
                    objectName: "tile-" + modelData.id
                    width: templates.tileWidth
                    templateID: modelData.id
                    templateTitle: modelData.title
                    layoutTitle: modelData.layoutTitle
                    aspect: modelData.aspect
                    isSelected: modelData.id === root.panel.selectedTemplateID
                    isFavorite: modelData.isFavorite
                    onClicked: root.panel.selectedTemplateID = modelData.id
                    onToggleFavorite: root.panel.toggleFavorite(modelData.id)
                }
            }
        }
    }

    CollageSettingsSection {
        objectName: "styleSection"
        width: root.innerWidth
        title: "风格"
        accessory: CollagePressButton {
            objectName: "resetStyleButton"
            implicitWidth: resetText.implicitWidth
            implicitHeight: resetText.implicitHeight
            onClicked: root.panel.resetStyle()
            contentItem: Text {
                id: resetText
                text: "重置"
                font: Theme.hintFont
                color: Theme.accent
            }
            Accessible.name: "重置"
            AppToolTip.text: "恢复无缝样式（保留背景图）"
            AppToolTip.visible: hovered
            AppToolTip.delay: 600
        }

        Flow {
            objectName: "presetChips"
            width: root.innerWidth
            spacing: Units.spacingS
            readonly property int columns: Math.max(1, Math.floor((width + spacing) / (64 + spacing)))
            readonly property real chipWidth: (width - (columns - 1) * spacing) / columns

            Repeater {
                model: root.panel.stylePresets

                CollagePresetChip {
                    required property var modelData
                    objectName: "preset-" + modelData.id
                    width: parent.chipWidth
                    preset: modelData
                    isSelected: root.panel.matchedPresetID === modelData.id
                    onClicked: root.panel.applyPreset(modelData.id)
                }
            }
        }

        Column {
            objectName: "styleSliders"
            width: root.innerWidth
            spacing: Units.spacingXL
            topPadding: 4

            Repeater {
                model: [
                    {title: "格子间距", field: "slotSpacing", to: 80},
                    {title: "外边距", field: "outerPadding", to: 80},
                    {title: "格子圆角", field: "slotCornerRadius", to: 80},
                    {title: "画布圆角", field: "canvasCornerRadius", to: 80},
                    {title: "边框粗细", field: "borderWidth", to: 24}
                ]

                CollageSliderRow {
                    required property var modelData
                    objectName: "slider-" + modelData.field
                    width: root.innerWidth
                    title: modelData.title
                    value: root.style[modelData.field]
                    to: modelData.to
                    onEdited: (value) => root.panel.setStyleLength(modelData.field, value)
                }
            }
        }
    }

    CollageSettingsSection {
        objectName: "colorSection"
        width: root.innerWidth
        title: "颜色"

        Column {
            width: root.innerWidth
            spacing: Units.spacingL

            CollageColorRow {
                objectName: "backgroundColorRow"
                width: root.innerWidth
                title: "背景"
                color: root.style.backgroundColor
                selectedSwatch: root.style.backgroundSwatch
                onPicked: (name) => root.panel.setStyleSwatch("backgroundColor", name)
                onCustomRequested: root.panel.chooseStyleColor("backgroundColor", "背景颜色")
            }

            CollageColorRow {
                objectName: "borderColorRow"
                readonly property bool active: root.style.borderWidth > 0.25
                width: root.innerWidth
                title: "边框"
                opacity: active ? 1 : 0.5
                color: root.style.borderColor
                selectedSwatch: root.style.borderSwatch
                help: active ? "边框颜色" : "先调大边框粗细"
                onPicked: (name) => root.panel.setStyleSwatch("borderColor", name)
                onCustomRequested: root.panel.chooseStyleColor("borderColor", "边框颜色")
            }
        }
    }

    CollageSettingsSection {
        objectName: "backgroundSection"
        width: root.innerWidth
        title: "背景图"

        CollageBackgroundImageRow {
            width: root.innerWidth
            panel: root.panel
        }
    }
}
