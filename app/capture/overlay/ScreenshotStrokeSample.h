#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// A tiny glyph of a line style ("solid", "dashed", "wavy": 18 × 10) or of the curved
// arrow ("curvedArrow": 16 × 10), drawn in the colour its caller gives, as the option
// chips show them.
class ScreenshotStrokeSample : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)

public:
    explicit ScreenshotStrokeSample(QQuickItem* parent = nullptr);

    QString kind() const { return kind_; }
    void setKind(const QString& kind);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    void paintLine(QPainter& painter);
    void paintCurvedArrow(QPainter& painter);

    QString kind_ = QStringLiteral("solid");
    QColor color_ = Qt::black;
};

} // namespace tavrilune
