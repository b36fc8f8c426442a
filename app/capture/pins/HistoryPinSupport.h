#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

#include "app/panels/framework/PanelDesktop.h"
#include "app/platform/PinBoard.h"

namespace tavrilune {

// Pins a history record under the pointer: an image record as its picture, a text, link
// or file record as a card of its text in the colours of the theme in force. Main
// thread only.
class HistoryPinSupport final : public RecordPinning {
public:
    struct Picture {
        QImage image;
        // The size in points the picture is shown at.
        QSizeF displaySize;
    };

    HistoryPinSupport(std::shared_ptr<PinBoard> board, std::shared_ptr<PanelDesktop> desktop);

    bool pin(const ClipboardRecord& record) override;

    // The picture a pin of `record` would show; none for a blank text or a picture that
    // cannot be decoded. Also the image a dragged record carries.
    static std::optional<Picture> prepare(const ClipboardRecord& record);
    // `text` wrapped at 340 points on a rounded card; none for an empty text. Lines
    // beyond 2000 points of height are left out, so a card is at most 752 × 4056 pixels.
    static std::optional<Picture> textCard(const QString& text);
    // The display size of a picture: fitted into 520 × 720 points, never enlarged.
    static QSizeF fittedDisplaySize(QSize pixelSize);
    // The first screen whose frame holds `pointer`, else the main screen, else the first.
    static std::optional<PanelScreen> screenUnder(const PanelDesktop& desktop, PanelPoint pointer);

private:
    std::shared_ptr<PinBoard> board_;
    std::shared_ptr<PanelDesktop> desktop_;
};

} // namespace tavrilune
