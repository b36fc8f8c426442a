#pragma once

#include <optional>
#include <string>

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

namespace tavrilune {

// What the overlay shows of a running scrolling capture: the strips taken (the first
// frame counts) and the height they are expected to stitch to in pixels, the one-line
// hint, the live stitch preview and the HUD's status line. The controller feeds it from
// the scrolling session. Main thread only.
class ScreenshotScrolling final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString hudStatus READ hudStatusText NOTIFY hudStatusChanged FINAL)
    Q_PROPERTY(int stripCount READ stripCount NOTIFY progressChanged FINAL)
    Q_PROPERTY(int estimatedHeight READ estimatedHeight NOTIFY progressChanged FINAL)
    // Empty without one.
    Q_PROPERTY(QString statusHint READ statusHintText NOTIFY statusHintChanged FINAL)
    // Null and empty without one.
    Q_PROPERTY(QImage previewImage READ previewImageValue NOTIFY previewImageChanged FINAL)
    Q_PROPERTY(QSize previewSize READ previewSize NOTIFY previewImageChanged FINAL)

public:
    explicit ScreenshotScrolling(QObject* parent = nullptr) : QObject(parent) {}

    int stripCount() const { return stripCount_; }
    int estimatedHeight() const { return estimatedHeight_; }
    const std::optional<std::string>& statusHint() const { return statusHint_; }
    const std::optional<QImage>& previewImage() const { return previewImage_; }
    std::string hudStatus() const;

    // Each signals only a change, except that every new preview image does.
    void setProgress(int stripCount, int estimatedHeight);
    void setStatusHint(std::optional<std::string> hint);
    void setPreviewImage(std::optional<QImage> image);
    // The capture has stopped taking strips and is stitching them.
    void setStitching(bool stitching);
    // No strips, hint or preview.
    void reset();

    QString hudStatusText() const { return QString::fromStdString(hudStatus()); }
    QString statusHintText() const { return statusHint_ ? QString::fromStdString(*statusHint_) : QString(); }
    QImage previewImageValue() const { return previewImage_.value_or(QImage()); }
    QSize previewSize() const { return previewImage_ ? previewImage_->size() : QSize(); }

Q_SIGNALS:
    void hudStatusChanged();
    void progressChanged();
    void statusHintChanged();
    void previewImageChanged();

private:
    int stripCount_ = 0;
    int estimatedHeight_ = 0;
    std::optional<std::string> statusHint_;
    std::optional<QImage> previewImage_;
    bool stitching_ = false;
};

} // namespace tavrilune
