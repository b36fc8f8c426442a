#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/panels/collage/CollageQmlValues.h"

namespace tavrilune {

// The swatches every colour row offers (the singleton `CollageColorSwatches` of
// Tavrilune.Collage), so that their values are written once, in core.
class CollageColorSwatches : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // {name, value} in the rows' order; see CollageQmlValues::swatches.
    Q_PROPERTY(QVariantList all READ all CONSTANT FINAL)

public:
    explicit CollageColorSwatches(QObject* parent = nullptr) : QObject(parent) {}

    QVariantList all() const { return CollageQmlValues::swatches(); }
};

} // namespace tavrilune
