#pragma once

#include <vector>

#include "app/platform/ClearHistoryPrompter.h"
#include "app/platform/fake/FakeDialog.h"

namespace tavrilune {

// Keeps every question asked, open until the test answers it.
class FakeClearHistoryPrompter final : public ClearHistoryPrompter {
public:
    using Question = FakeDialog<ClearHistoryQuestion, Completion>;

    std::unique_ptr<DialogHandle> ask(ClearHistoryQuestion question, Completion completion) override {
        return openFakeDialog(questions, std::move(question), std::move(completion));
    }

    // Every question, in order; the handles point into it.
    std::vector<Question> questions;
};

} // namespace tavrilune
