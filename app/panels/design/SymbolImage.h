#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// The template image of a symbol name at a point size, tinted and centred in the item.
class SymbolImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed FINAL)
    Q_PROPERTY(qreal pointSize READ pointSize WRITE setPointSize NOTIFY changed FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)

public:
    explicit SymbolImage(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QString name() const { return name_; }
    void setName(const QString& name);
    qreal pointSize() const { return pointSize_; }
    void setPointSize(qreal pointSize);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

Q_SIGNALS:
    void changed();

private:
    QString name_;
    qreal pointSize_ = 13;
    QColor color_ = Qt::black;
};

} // namespace tavrilune
