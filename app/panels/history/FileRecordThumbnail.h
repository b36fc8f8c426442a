#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "app/panels/design/WindowVisibility.h"
#include "app/panels/history/CoalescedCall.h"

namespace tavrilune {

// The thumbnail of a file record's first file, fitted with its aspect kept and clipped
// to a rounded rectangle; nothing until the thumbnail comes. Once per record id and
// paths it asks, on the thumbnail cache's workers, whether the first file exists and
// then for its thumbnail at 192 points. Only while its window is shown (an item in no
// window counts as shown): a hidden window's thumbnails are let go, and come back from
// the cache on the first frame when it shows again, or are asked for anew.
class FileRecordThumbnail : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString recordId READ recordId WRITE setRecordId NOTIFY recordChanged FINAL)
    Q_PROPERTY(QStringList paths READ paths WRITE setPaths NOTIFY recordChanged FINAL)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged FINAL)
    Q_PROPERTY(bool hasThumbnail READ hasThumbnail NOTIFY thumbnailChanged FINAL)

public:
    static constexpr int thumbnailSide = 192;

    explicit FileRecordThumbnail(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    QString recordId() const { return recordId_; }
    void setRecordId(const QString& recordId);
    QStringList paths() const { return paths_; }
    void setPaths(const QStringList& paths);
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    bool hasThumbnail() const { return !thumbnail_.isNull(); }

Q_SIGNALS:
    void recordChanged();
    void cornerRadiusChanged();
    void thumbnailChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void load();
    void setThumbnail(QImage thumbnail);

    QString recordId_;
    QStringList paths_;
    qreal cornerRadius_ = 6;
    // What the thumbnail shown or on its way belongs to; nothing while hidden.
    bool loaded_ = false;
    QString loadedRecordId_;
    QStringList loadedPaths_;
    quint64 generation_ = 0;
    QImage thumbnail_;
    // A new record sets its id and its paths one after the other.
    CoalescedCall loadSoon_{*this, [this] { load(); }};
    WindowVisibility window_{*this, [this] { load(); }};
};

} // namespace tavrilune
