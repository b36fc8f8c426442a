#pragma once

#include <functional>

#include "app/capture/session/TextInputProbe.h"

class QQuickItem;
class QQuickWindow;

namespace tavrilune {

// The overlay's focused QML TextEdit or TextInput: marked text is its non-empty
// `preeditText`, and text goes in through its own insert and remove, so that it reports
// the change as it does for typing.
class QtTextInputProbe final : public TextInputProbe {
public:
    // The overlay window, or none while it does not exist.
    explicit QtTextInputProbe(std::function<QQuickWindow*()> window);

    bool hasMarkedText() const override;
    bool isEditingText() const override;
    bool insertText(const std::string& text) override;

private:
    QQuickItem* focusedField() const;

    std::function<QQuickWindow*()> window_;
};

} // namespace tavrilune
