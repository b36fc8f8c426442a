#pragma once

#include <string>
#include <vector>

namespace tavrilune {

struct UpdateAlert {
    std::string messageText;
    std::string informativeText;
    // The first button is the default one.
    std::vector<std::string> buttons;

    friend bool operator==(const UpdateAlert&, const UpdateAlert&) = default;
};

// The modal questions and notices about updates. Main thread only.
class UpdatePrompter {
public:
    virtual ~UpdatePrompter() = default;

    // Brings the program in front of other applications so that what it shows next is
    // seen.
    virtual void activateApplication() = 0;
    // Shows the alert and waits for an answer; returns the index of the button chosen.
    virtual int runModal(const UpdateAlert& alert) = 0;
};

} // namespace tavrilune
