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
    // The eight folder colours in palette order, each { color, name }.
    Q_INVOKABLE QVariantList folderSwatches() const;
    // The palette entry a stored colour index shows: its low three bits.
    Q_INVOKABLE int folderColorSlot(qint64 colorIndex) const { return static_cast<int>(colorIndex & 7); }
};

} // namespace tavrilune
