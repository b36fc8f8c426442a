#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QPainter;

// The small drawings of the collage panel's controls, and the canvas under its slots.
namespace tavrilune {

// A style in miniature: a square standing for a canvas 160 points wide with four
// cells of the style's spacing, margin, radii, background and border. The background
// image is not drawn.
class CollagePresetPreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // In the form of the panel's collageStyle.
    Q_PROPERTY(QVariantMap style READ style WRITE setStyle NOTIFY changed FINAL)
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY changed FINAL)
    // The square's outline where the background is transparent.
    Q_PROPERTY(QColor outlineColor READ outlineColor WRITE setOutlineColor NOTIFY changed FINAL)

public:
    explicit CollagePresetPreview(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QVariantMap style() const { return style_; }
    void setStyle(const QVariantMap& style);
    QColor accentColor() const { return accentColor_; }
    void setAccentColor(const QColor& color);
    QColor outlineColor() const { return outlineColor_; }
    void setOutlineColor(const QColor& color);

Q_SIGNALS:
    void changed();

private:
    QVariantMap style_;
    QColor accentColor_;
    QColor outlineColor_;
};

// The slots of a template, each a small rounded rectangle with a gap of 1.5 points
// between neighbours, never smaller than 1 × 1.
class TemplateGlyphView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString templateID READ templateID WRITE setTemplateID NOTIFY changed FINAL)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY changed FINAL)

public:
    explicit TemplateGlyphView(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    // Where the cells lie in the item as it is now.
    std::vector<QRectF> cells() const;

    QString templateID() const { return templateID_; }
    void setTemplateID(const QString& id);
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& color);

Q_SIGNALS:
    void changed();

private:
    QString templateID_;
    QColor fillColor_;
};

// Light and lighter grey squares of `cell` points, as behind transparent colours;
// `round` cuts them to the item's circle.
class CheckerboardBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal cell READ cell WRITE setCell NOTIFY changed FINAL)
    Q_PROPERTY(bool round READ round WRITE setRound NOTIFY changed FINAL)

public:
    explicit CheckerboardBackground(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    // Paints the squares over `size` from the top-left corner.
    static void paintSquares(QPainter& painter, const QSizeF& size, qreal cell);

    qreal cell() const { return cell_; }
    void setCell(qreal cell);
    bool round() const { return round_; }
    void setRound(bool round);

Q_SIGNALS:
    void changed();

private:
    qreal cell_ = 8;
    bool round_ = false;
};

// The canvas of the collage's preview: the style's background colour, over a
// checkerboard while it is not quite opaque, and the background image covering the
// canvas as the export places it; all inside the canvas's rounded corners.
class CollageCanvasBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY changed FINAL)
    // The colour's opacity as the style holds it.
    Q_PROPERTY(double backgroundAlpha READ backgroundAlpha WRITE setBackgroundAlpha NOTIFY changed FINAL)
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY changed FINAL)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed FINAL)
    Q_PROPERTY(bool showsCheckerboard READ showsCheckerboard NOTIFY changed FINAL)

public:
    // Below this opacity a background lets the checkerboard show through.
    static constexpr double opaqueAlpha = 0.999;
    static constexpr qreal checkerboardCell = 8;

    explicit CollageCanvasBackground(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    double backgroundAlpha() const { return backgroundAlpha_; }
    void setBackgroundAlpha(double alpha);
    QImage image() const { return image_; }
    void setImage(const QImage& image);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool showsCheckerboard() const { return backgroundAlpha_ < opaqueAlpha; }

Q_SIGNALS:
    void changed();

private:
    QColor backgroundColor_ = Qt::transparent;
    double backgroundAlpha_ = 0;
    QImage image_;
    double cornerRadius_ = 0;
};

} // namespace tavrilune
