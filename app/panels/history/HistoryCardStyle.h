#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// What the card views ask of the card rules while they draw (the singleton
// `HistoryCardStyle` of Tavrilune.History).
class HistoryCardStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit HistoryCardStyle(QObject* parent = nullptr);

    // The membership stripe of a record in the folders of these colour indexes:
    // { bars: [colour, …] (at most three), overflowText: "+N" or "" }.
    Q_INVOKABLE QVariantMap stripe(const QVariantList& colorIndexes) const;
};

} // namespace tavrilune
