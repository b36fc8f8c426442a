#pragma once

#include "app/platform/ClearHistoryPrompter.h"

namespace tavrilune {

// The question as a warning message box with the option as a checkbox under its text.
// Main thread; needs the QApplication.
class QtClearHistoryPrompter final : public ClearHistoryPrompter {
public:
    std::unique_ptr<DialogHandle> ask(ClearHistoryQuestion question, Completion completion) override;
};

} // namespace tavrilune
