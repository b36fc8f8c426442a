#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/theme/ChromeGeometry.h"
#include "core/theme/ThemeDefinition.h"

// The chrome pieces as Qt Quick items. Each paints with QPainter from the theme in
// force (or from the catalogue theme named by `themeId`, for previews of other
// themes) and repaints whenever a theme is applied. Role, level and layer names are
// the enumeration case names ("card", "elevated", "control").
namespace tavrilune {

class ThemedPaintedItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString themeId READ themeId WRITE setThemeId NOTIFY themeIdChanged FINAL)

public:
    explicit ThemedPaintedItem(QQuickItem* parent = nullptr);

    QString themeId() const { return themeId_; }
    void setThemeId(const QString& themeId);

Q_SIGNALS:
    void themeIdChanged();

protected:
    // The definition to draw in: the named catalogue theme, else the theme in force.
    const ThemeDefinition& definition() const;
    bool reduceTransparency() const;
    // Stores a property value and repaints; false when the value did not change.
    template <typename T>
    bool store(T& field, const T& value) {
        if (field == value) {
            return false;
        }
        field = value;
        update();
        return true;
    }

    // A hidden piece is painted once it shows rather than now: a list that hides most of
    // its rows would otherwise paint every one of them.
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    QString themeId_;
    bool paintWhenShown_ = false;
};

// The base is named with its namespace: the QML type registrar finds a base only by its
// full name, and tools that read the module would otherwise miss what it inherits.
// The border of a piece. It reaches `bleed` beyond its piece, because the stroke is
// centred on the outline; place it with anchors.margins: -bleed.
class ChromeBorder : public tavrilune::ThemedPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY changed FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)
    Q_PROPERTY(QColor calibrationColor READ calibrationColor WRITE setCalibrationColor NOTIFY changed FINAL)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed FINAL)
    // Negative: the role's corner in the theme.
    Q_PROPERTY(qreal corner READ corner WRITE setCorner NOTIFY changed FINAL)
    Q_PROPERTY(qreal bleed READ bleed NOTIFY changed FINAL)

public:
    explicit ChromeBorder(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QString role() const { return role_; }
    void setRole(const QString& role) {
        if (store(role_, role)) {
            Q_EMIT changed();
        }
    }
    QColor color() const { return color_; }
    void setColor(const QColor& color) {
        if (store(color_, color)) {
            Q_EMIT changed();
        }
    }
    QColor calibrationColor() const { return calibrationColor_; }
    void setCalibrationColor(const QColor& color) {
        if (store(calibrationColor_, color)) {
            Q_EMIT changed();
        }
    }
    qreal lineWidth() const { return lineWidth_; }
    void setLineWidth(qreal width) {
        if (store(lineWidth_, width)) {
            Q_EMIT changed();
        }
    }
    qreal corner() const { return corner_; }
    void setCorner(qreal corner) {
        if (store(corner_, corner)) {
            Q_EMIT changed();
        }
    }
    qreal bleed() const;

Q_SIGNALS:
    void changed();

private:
    QString role_ = QStringLiteral("card");
    QColor color_ = Qt::transparent;
    QColor calibrationColor_ = Qt::transparent;
    qreal lineWidth_ = 1;
    qreal corner_ = -1;
};

// The background of a panel or panel region, optionally cut to a piece's shape.
class ChromeBackdrop : public tavrilune::ThemedPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString level READ level WRITE setLevel NOTIFY changed FINAL)
    // Empty: fill the whole rectangle; a role: cut to that piece's shape.
    Q_PROPERTY(QString clipRole READ clipRole WRITE setClipRole NOTIFY changed FINAL)
    // The corner of that shape; negative: the theme's corner for the role.
    Q_PROPERTY(qreal corner READ corner WRITE setCorner NOTIFY changed FINAL)

public:
    explicit ChromeBackdrop(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QString level() const { return level_; }
    void setLevel(const QString& level) {
        if (store(level_, level)) {
            Q_EMIT changed();
        }
    }
    QString clipRole() const { return clipRole_; }
    void setClipRole(const QString& role) {
        if (store(clipRole_, role)) {
            Q_EMIT changed();
        }
    }
    qreal corner() const { return corner_; }
    void setCorner(qreal corner) {
        if (store(corner_, corner)) {
            Q_EMIT changed();
        }
    }

Q_SIGNALS:
    void changed();

private:
    QString level_ = QStringLiteral("base");
    QString clipRole_;
    qreal corner_ = -1;
};

// The filled surface under a card or control, with the glass veil under glass chrome.
class SurfaceFill : public tavrilune::ThemedPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY changed FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)
    Q_PROPERTY(QString glassLayer READ glassLayer WRITE setGlassLayer NOTIFY changed FINAL)
    Q_PROPERTY(qreal corner READ corner WRITE setCorner NOTIFY changed FINAL)

public:
    explicit SurfaceFill(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QString role() const { return role_; }
    void setRole(const QString& role) {
        if (store(role_, role)) {
            Q_EMIT changed();
        }
    }
    QColor color() const { return color_; }
    void setColor(const QColor& color) {
        if (store(color_, color)) {
            Q_EMIT changed();
        }
    }
    QString glassLayer() const { return glassLayer_; }
    void setGlassLayer(const QString& layer) {
        if (store(glassLayer_, layer)) {
            Q_EMIT changed();
        }
    }
    qreal corner() const { return corner_; }
    void setCorner(qreal corner) {
        if (store(corner_, corner)) {
            Q_EMIT changed();
        }
    }

Q_SIGNALS:
    void changed();

private:
    QString role_ = QStringLiteral("card");
    QColor color_ = Qt::transparent;
    QString glassLayer_ = QStringLiteral("content");
    qreal corner_ = -1;
};

// A piece's shape filled with a colour or one of the accent gradients, with an
// optional border stroked inside the outline.
class ChromeShape : public tavrilune::ThemedPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY changed FINAL)
    Q_PROPERTY(qreal corner READ corner WRITE setCorner NOTIFY changed FINAL)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY changed FINAL)
    // "", "technical", "pixel" or "selection": replaces the fill colour.
    Q_PROPERTY(QString accentGradient READ accentGradient WRITE setAccentGradient NOTIFY changed FINAL)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY changed FINAL)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed FINAL)

public:
    explicit ChromeShape(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    // Inside the shape, so that the item can serve as another item's containment mask.
    bool contains(const QPointF& point) const override;

    QString role() const { return role_; }
    void setRole(const QString& role) {
        if (store(role_, role)) {
            Q_EMIT changed();
        }
    }
    qreal corner() const { return corner_; }
    void setCorner(qreal corner) {
        if (store(corner_, corner)) {
            Q_EMIT changed();
        }
    }
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& color) {
        if (store(fillColor_, color)) {
            Q_EMIT changed();
        }
    }
    QString accentGradient() const { return accentGradient_; }
    void setAccentGradient(const QString& gradient) {
        if (store(accentGradient_, gradient)) {
            Q_EMIT changed();
        }
    }
    QColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QColor& color) {
        if (store(strokeColor_, color)) {
            Q_EMIT changed();
        }
    }
    qreal strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(qreal width) {
        if (store(strokeWidth_, width)) {
            Q_EMIT changed();
        }
    }

Q_SIGNALS:
    void changed();

private:
    QString role_ = QStringLiteral("control");
    qreal corner_ = -1;
    QColor fillColor_ = Qt::transparent;
    QString accentGradient_;
    QColor strokeColor_ = Qt::transparent;
    qreal strokeWidth_ = 0;
};

// The drop shadow of a piece: soft when `radius` is positive, a hard offset copy of the
// shape when it is 0; never inside the piece itself. A surface casts a shadow as
// strong as it is opaque, so callers scale `color`'s alpha by their fill's. It reaches
// `extent` beyond the piece; place it with anchors.margins: -extent. The picture is
// made once for every piece of one size, shape and colour and then only shown, so a
// list of cards paints no shadow when it scrolls or takes another theme.
class ChromeShadow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString themeId READ themeId WRITE setThemeId NOTIFY changed FINAL)
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY changed FINAL)
    Q_PROPERTY(qreal corner READ corner WRITE setCorner NOTIFY changed FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed FINAL)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY changed FINAL)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY changed FINAL)
    Q_PROPERTY(qreal extent READ extent NOTIFY changed FINAL)
    // A shape style ("rounded", "chamfered", "square") for a piece whose outline does not
    // follow the theme, such as a round badge; empty: the theme's.
    Q_PROPERTY(QString shapeStyle READ shapeStyle WRITE setShapeStyle NOTIFY changed FINAL)

public:
    explicit ChromeShadow(QQuickItem* parent = nullptr);

    // Drops the pictures kept for pieces to come; those shown keep theirs.
    static void forgetPictures();

    QString themeId() const { return themeId_; }
    void setThemeId(const QString& themeId) { store(themeId_, themeId); }
    QString role() const { return role_; }
    void setRole(const QString& role) { store(role_, role); }
    qreal corner() const { return corner_; }
    void setCorner(qreal corner) { store(corner_, corner); }
    QColor color() const { return color_; }
    void setColor(const QColor& color) { store(color_, color); }
    qreal radius() const { return radius_; }
    void setRadius(qreal radius) { store(radius_, radius); }
    qreal offsetX() const { return offsetX_; }
    void setOffsetX(qreal offset) { store(offsetX_, offset); }
    qreal offsetY() const { return offsetY_; }
    void setOffsetY(qreal offset) { store(offsetY_, offset); }
    qreal extent() const;
    QString shapeStyle() const { return shapeStyle_; }
    void setShapeStyle(const QString& style) { store(shapeStyle_, style); }

Q_SIGNALS:
    void changed();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    template <typename T>
    void store(T& field, const T& value) {
        if (field == value) {
            return;
        }
        field = value;
        update();
        Q_EMIT changed();
    }
    // The shared picture of this shadow at `scale` pixels per point; null when nothing
    // shows.
    QImage picture(qreal scale) const;

    QString themeId_;
    QString role_ = QStringLiteral("card");
    qreal corner_ = -1;
    QColor color_ = Qt::transparent;
    qreal radius_ = 0;
    qreal offsetX_ = 0;
    qreal offsetY_ = 0;
    QString shapeStyle_;
    // Which picture the node shows; touched only while the scene graph syncs.
    qint64 shownPicture_ = 0;
};

} // namespace tavrilune
