#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "app/platform/UpdatePrompter.h"

namespace tavrilune {

// Records every alert and answers with the buttons the test queued (the first button
// when none is queued).
class FakeUpdatePrompter final : public UpdatePrompter {
public:
    std::vector<UpdateAlert> alerts;
    std::deque<int> answers;
    int activations = 0;
    // Runs while an alert is up, as events would during a modal session.
    std::function<void()> whileShown;

    void activateApplication() override { ++activations; }
    int runModal(const UpdateAlert& alert) override {
        alerts.push_back(alert);
        if (whileShown) {
            whileShown();
        }
        if (answers.empty()) {
            return 0;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace tavrilune
