#pragma once

#include "app/platform/UpdatePrompter.h"

namespace tavrilune {

// Update questions as modal message boxes. Main thread; needs the QApplication.
class WidgetsUpdatePrompter final : public UpdatePrompter {
public:
    // A program without windows of its own in front has nothing to raise; the message
    // box asks the window manager for the focus itself when it opens.
    void activateApplication() override {}
    int runModal(const UpdateAlert& alert) override;
};

} // namespace tavrilune
