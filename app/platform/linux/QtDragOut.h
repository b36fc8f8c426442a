#pragma once

#include "app/platform/DragOut.h"

namespace tavrilune {

// Qt's own drag (XDND on X11). Qt's drag grabs the keyboard and keeps Escape to itself,
// so the Escape key is watched in the X events on the way in. Needs the running
// QGuiApplication on xcb.
class QtDragOut final : public DragOut {
public:
    Result run(std::unique_ptr<QMimeData> data, const QImage& image, QPoint hotSpot) override;
    // Qt's drag keeps the picture it started with: the next drag shows the new one.
    void replaceImage(const QImage&, QPoint) override {}
};

} // namespace tavrilune
