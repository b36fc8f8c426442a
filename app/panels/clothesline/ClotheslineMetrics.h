#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "core/model/HistoryLayout.h"

namespace tavrilune {

// The clothesline's layout numbers for its QML (the singleton `ClotheslineMetrics` of
// Tavrilune.History), so that each is written once, in core.
class ClotheslineMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double toolbarZoneHeight MEMBER toolbarZoneHeight CONSTANT FINAL)
    Q_PROPERTY(double railHeight MEMBER railHeight CONSTANT FINAL)
    Q_PROPERTY(double cardWidth MEMBER cardWidth CONSTANT FINAL)
    Q_PROPERTY(double cardHeight MEMBER cardHeight CONSTANT FINAL)
    Q_PROPERTY(double cardPitch MEMBER cardPitch CONSTANT FINAL)
    Q_PROPERTY(double cardTop MEMBER cardTop CONSTANT FINAL)
    Q_PROPERTY(double rodEndWidth MEMBER rodEndWidth CONSTANT FINAL)
    Q_PROPERTY(double rodInset MEMBER rodInset CONSTANT FINAL)
    Q_PROPERTY(double rodThickness MEMBER rodThickness CONSTANT FINAL)
    // Where the toolbar, the inspector and the dialog stand below the top edge, and the
    // banner above the bottom edge.
    Q_PROPERTY(double layerTopInset MEMBER layerTopInset CONSTANT FINAL)
    Q_PROPERTY(double bannerBottomInset MEMBER bannerBottomInset CONSTANT FINAL)
    // The panel's opacity while a card is lifted.
    Q_PROPERTY(double liftedPanelOpacity MEMBER liftedPanelOpacity CONSTANT FINAL)

public:
    explicit ClotheslineMetrics(QObject* parent = nullptr) : QObject(parent) {}

    double toolbarZoneHeight = ClotheslineLayout::toolbarZoneHeight;
    double railHeight = ClotheslineLayout::railHeight;
    double cardWidth = ClotheslineLayout::cardWidth;
    double cardHeight = ClotheslineLayout::cardHeight;
    double cardPitch = ClotheslineLayout::cardPitch;
    double cardTop = ClotheslineLayout::cardTop;
    double rodEndWidth = ClotheslineLayout::leadingPadding;
    double rodInset = ClotheslineLayout::rodInset;
    double rodThickness = ClotheslineLayout::rodThickness;
    double layerTopInset = 6;
    double bannerBottomInset = 12;
    double liftedPanelOpacity = 0.25;
};

} // namespace tavrilune
