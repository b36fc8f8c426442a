#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/platform/DialogPresentation.h"

namespace tavrilune {

// The warning that stands between the user and clearing the history.
struct ClearHistoryQuestion {
    std::string messageText;
    std::string informativeText;
    // The one option: whether favourites (and folders) go too. It starts unchecked.
    std::string checkboxTitle;
    bool checkboxEnabled = false;
    std::string confirmTitle;
    std::string cancelTitle;
    // The question is window-modal over it.
    QWindow* parent = nullptr;

    friend bool operator==(const ClearHistoryQuestion&, const ClearHistoryQuestion&) = default;
};

// Asks whether to clear the history. Opens the question and returns at once, without a
// nested event loop; the completion runs once on the main thread when the user answers,
// never inside the call: the checkbox's state when the user confirmed, nothing when
// they cancelled. Main thread only.
class ClearHistoryPrompter {
public:
    using Completion = std::function<void(std::optional<bool> checkboxChecked)>;

    virtual ~ClearHistoryPrompter() = default;

    virtual std::unique_ptr<DialogHandle> ask(ClearHistoryQuestion question, Completion completion) = 0;
};

} // namespace tavrilune
