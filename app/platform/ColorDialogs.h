#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QColor>

#include "app/platform/DialogPresentation.h"

namespace tavrilune {

struct ColorRequest {
    std::string title;
    QColor initial;
    // The dialog is window-modal over it.
    QWindow* parent = nullptr;
};

// Asks the user for a colour, opacity included. Opens the dialog and returns at once,
// without a nested event loop; the completion runs once on the main thread when the user
// answers, never inside the call, and gets nothing when the user cancels. Main thread
// only.
class ColorDialogs {
public:
    using ColorCompletion = std::function<void(std::optional<QColor>)>;

    virtual ~ColorDialogs() = default;

    virtual std::unique_ptr<DialogHandle> chooseColor(ColorRequest request, ColorCompletion completion) = 0;
};

} // namespace tavrilune
