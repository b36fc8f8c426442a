#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <stop_token>

#include "app/panels/design/WindowVisibility.h"

namespace tavrilune {

// The icon of the application a record came from, stretched over the item. It looks
// the icon up through the shared icon cache only while its window is visible (an item
// in no window counts as visible) and holds nothing while it is hidden; an icon already
// cached shows on the first frame.
class SourceApplicationIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The recorded application identity; empty when the record has none.
    Q_PROPERTY(QString identity READ identity WRITE setIdentity NOTIFY identityChanged FINAL)
    Q_PROPERTY(bool hasIcon READ hasIcon NOTIFY iconChanged FINAL)

public:
    explicit SourceApplicationIcon(QQuickItem* parent = nullptr);
    ~SourceApplicationIcon() override;

    void paint(QPainter* painter) override;

    QString identity() const { return identity_; }
    void setIdentity(const QString& identity);
    bool hasIcon() const { return !icon_.isNull(); }

Q_SIGNALS:
    void identityChanged();
    void iconChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void restart();
    void setIcon(QImage icon);

    QString identity_;
    WindowVisibility window_{*this, [this] { restart(); }};
    std::stop_source stop_;
    quint64 generation_ = 0;
    QImage icon_;
};

} // namespace tavrilune
