#pragma once

#include <memory>

#include "app/platform/DragOut.h"

namespace tavrilune {

// Qt's own drag (XDND on X11). Qt's drag grabs the keyboard and keeps Escape to itself,
// and its picture is fixed once the drag has started: so the X events on the way in are
// watched for Escape and for the pointer, which a picture window of our own follows.
// Needs the running QGuiApplication on xcb.
class QtDragOut final : public DragOut {
public:
    QtDragOut();
    ~QtDragOut() override;

    Result run(std::unique_ptr<QMimeData> data, const QImage& image, QPoint hotSpot) override;
    void replaceImage(const QImage& image, QPoint hotSpot) override;

private:
    class Picture;

    // Only while a drag runs.
    Picture* picture_ = nullptr;
};

} // namespace tavrilune
