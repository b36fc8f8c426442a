#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QRegion>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace tavrilune {

// The HUD's 16 × 16 ring: a faint track, the arc of the progress from the top clockwise
// in the tint with round caps, and a 5-point dot of the tint in the middle.
class RecordProgressRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY changed FINAL)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY changed FINAL)

public:
    explicit RecordProgressRing(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    qreal progress() const { return progress_; }
    void setProgress(qreal progress);
    QColor tint() const { return tint_; }
    void setTint(const QColor& tint);

Q_SIGNALS:
    void changed();

private:
    qreal progress_ = 0;
    QColor tint_ = Qt::red;
};

// The countdown's number: 72-pixel bold white figures with a soft black shadow 2 pixels
// down, centred in the item.
class RecordCountdownView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY changed FINAL)

public:
    explicit RecordCountdownView(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    int value() const { return value_; }
    void setValue(int value);

    // The number as drawn on a clear `side` × `side` square, shadow included.
    static QImage picture(int value, int side);
    // The pixels of the picture that show, for cutting a window to them.
    static QRegion shape(const QImage& picture);

Q_SIGNALS:
    void changed();

private:
    int value_ = 3;
};

// The recording frame's ring: a 2.5-point stroke inside a rectangle of `size` with
// corners of 3, and the region it covers.
namespace RecordRegionFrameDrawing {
void paint(QPainter& painter, QSizeF size, const QColor& accent);
QRegion shape(QSize size);
} // namespace RecordRegionFrameDrawing

} // namespace tavrilune
