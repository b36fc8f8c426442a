#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QMimeData>

#include "app/platform/DragOut.h"

namespace tavrilune {

// A drag that ends as the test says, at once: `duringDrag` runs first, standing for
// whatever happens while a real drag's event loop runs.
class FakeDragOut final : public DragOut {
public:
    struct Started {
        std::unique_ptr<QMimeData> data;
        QImage image;
        QPoint hotSpot;
    };

    struct Replaced {
        QImage image;
        QPoint hotSpot;
    };

    Result result;
    std::function<void()> duringDrag;
    std::vector<Started> drags;
    // Every replaceImage, during a drag or not.
    std::vector<Replaced> replacements;

    Result run(std::unique_ptr<QMimeData> data, const QImage& image, QPoint hotSpot) override {
        drags.push_back(Started{std::move(data), image, hotSpot});
        if (duringDrag) {
            duringDrag();
        }
        return result;
    }
    void replaceImage(const QImage& image, QPoint hotSpot) override { replacements.push_back({image, hotSpot}); }
};

} // namespace tavrilune
