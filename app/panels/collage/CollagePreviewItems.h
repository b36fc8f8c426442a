#pragma once

#include <vector>

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The small drawings of the collage panel's controls.
namespace tavrilune {

// A style in miniature: a square standing for a canvas 160 points wide with four
// cells of the style's spacing, margin, radii, background and border. The background
// image is not drawn.
class CollagePresetPreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // In the form of the panel's collageStyle.
    Q_PROPERTY(QVariantMap style READ style WRITE setStyle NOTIFY changed)
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY changed)
    // The square's outline where the background is transparent.
    Q_PROPERTY(QColor outlineColor READ outlineColor WRITE setOutlineColor NOTIFY changed)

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
    Q_PROPERTY(QString templateID READ templateID WRITE setTemplateID NOTIFY changed)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY changed)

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
    Q_PROPERTY(qreal cell READ cell WRITE setCell NOTIFY changed)
    Q_PROPERTY(bool round READ round WRITE setRound NOTIFY changed)

public:
    explicit CheckerboardBackground(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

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

} // namespace tavrilune
