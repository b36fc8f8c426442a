#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWindow>
#include <memory>
#include <optional>
#include <stop_token>

#include "app/panels/design/ChromeItems.h"
#include "app/panels/design/WindowVisibility.h"

namespace tavrilune {

// The base is named with its namespace: the QML type registrar finds a base only by its
// full name, and tools that read the module would otherwise miss what it inherits.
// A downsampled picture of an image file, decoded off the main thread through the shared
// preview cache, and only while its window is visible (an item in no window counts as
// visible). A picture already in the cache shows on the first frame. The picture is
// released when the window hides, the request changes or the item leaves its window;
// a load that finishes for an older request is dropped. While `deferLoading` holds, a
// picture in the cache still shows but nothing is decoded: a card a rail only passes
// costs no decode.
class AsyncImagePreview : public tavrilune::ThemedPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY requestChanged FINAL)
    Q_PROPERTY(int maxPixelSize READ maxPixelSize WRITE setMaxPixelSize NOTIFY requestChanged FINAL)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY requestChanged FINAL)
    Q_PROPERTY(bool deferLoading READ deferLoading WRITE setDeferLoading NOTIFY requestChanged FINAL)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY appearanceChanged FINAL)
    // False: nearest-neighbour scaling, for pixel art and pixel-exact looks.
    Q_PROPERTY(bool smooth READ smoothScaling WRITE setSmoothScaling NOTIFY appearanceChanged FINAL)
    // Above 0: the picture is clipped to a rounded rectangle of the item.
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY appearanceChanged FINAL)
    // A chrome role ("card", "control"): the picture is clipped to the theme's outline of
    // that piece over `clipRect` (the item's bounds when empty), with `clipCorner` when
    // not negative.
    Q_PROPERTY(QString clipRole READ clipRole WRITE setClipRole NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QRectF clipRect READ clipRect WRITE setClipRect NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal clipCorner READ clipCorner WRITE setClipCorner NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY resultChanged FINAL)
    // The picture shown is the outcome for the current request (found, or known missing).
    Q_PROPERTY(bool isFinal READ isFinal NOTIFY resultChanged FINAL)
    Q_PROPERTY(QImage image READ image NOTIFY resultChanged FINAL)
    // The picture's size in pixels; empty without one. Lets a view fit its frame to it.
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY resultChanged FINAL)

public:
    enum class FillMode { Fit, Fill };
    Q_ENUM(FillMode)

    explicit AsyncImagePreview(QQuickItem* parent = nullptr);
    ~AsyncImagePreview() override;

    void paint(QPainter* painter) override;

    QString path() const { return path_; }
    void setPath(const QString& path);
    int maxPixelSize() const { return maxPixelSize_; }
    void setMaxPixelSize(int size);
    bool active() const { return active_; }
    void setActive(bool active);
    bool deferLoading() const { return deferLoading_; }
    void setDeferLoading(bool defer);
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode);
    bool smoothScaling() const { return smooth_; }
    void setSmoothScaling(bool smooth);
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    QString clipRole() const { return clipRole_; }
    void setClipRole(const QString& role);
    QRectF clipRect() const override { return clipRect_; }
    void setClipRect(const QRectF& rect);
    qreal clipCorner() const { return clipCorner_; }
    void setClipCorner(qreal corner);

    bool hasImage() const { return !image_.isNull(); }
    bool isFinal() const { return isFinal_; }
    QImage image() const { return image_; }
    QSize imageSize() const { return image_.size(); }

Q_SIGNALS:
    void requestChanged();
    void appearanceChanged();
    void resultChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    struct Request {
        QString path;
        int maxPixelSize = 32;
        bool active = false;
        friend bool operator==(const Request&, const Request&) = default;
    };

    Request currentRequest() const;
    void restart();
    void startDeferredLoad();
    void publish(QImage image, bool isFinal);
    QPainterPath clipPath() const;

    QString path_;
    int maxPixelSize_ = 32;
    bool active_ = true;
    bool deferLoading_ = false;
    // A load the hold kept from starting.
    bool hasDeferredLoad_ = false;
    FillMode fillMode_ = FillMode::Fit;
    bool smooth_ = true;
    qreal cornerRadius_ = 0;
    QString clipRole_;
    QRectF clipRect_;
    qreal clipCorner_ = -1;

    WindowVisibility window_{*this, [this] { restart(); }};
    std::optional<Request> running_;
    std::stop_source stop_;
    quint64 generation_ = 0;
    QImage image_;
    bool isFinal_ = false;
};

} // namespace tavrilune
