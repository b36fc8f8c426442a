#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QSizeF>

#include "app/platform/PinBoard.h"

namespace tavrilune::testing {

// Keeps every picture it is asked to pin; refuses them all when told to.
class FakePinBoard final : public PinBoard {
public:
    struct Pin {
        QImage image;
        QSizeF displaySize;
        PanelPoint anchorCenter;
        std::optional<PanelScreen> screen;
    };
    bool pins = false;
    bool accepts = true;
    std::vector<Pin> pinned;
    bool hasPins() const override { return pins; }
    bool pin(const QImage& image, QSizeF displaySize, PanelPoint anchorCenter,
             const std::optional<PanelScreen>& screen) override {
        pinned.push_back({image, displaySize, anchorCenter, screen});
        return accepts;
    }
};

} // namespace tavrilune::testing
