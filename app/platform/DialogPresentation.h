#pragma once

class QWindow;

namespace tavrilune {

// How a dialog stands to the program's other windows.
struct DialogModality {
    enum class Kind {
        // Blocks `window` (and only it) until answered, and stays above it.
        windowModal,
        // Blocks nothing; stays above `window` when one is given.
        freeStanding,
    };

    Kind kind = Kind::freeStanding;
    QWindow* window = nullptr;

    static DialogModality windowModal(QWindow& parent) { return DialogModality{Kind::windowModal, &parent}; }
    static DialogModality freeStanding(QWindow* transientFor = nullptr) {
        return DialogModality{Kind::freeStanding, transientFor};
    }
    // Window-modal over `parent`, or free-standing when there is none.
    static DialogModality over(QWindow* parent) { return parent != nullptr ? windowModal(*parent) : freeStanding(); }
};

// A dialog that was opened. Dropping the handle leaves the dialog open.
class DialogHandle {
public:
    virtual ~DialogHandle() = default;
    // Closes the dialog if it is still open, and its completion never runs: for tearing
    // down whoever was waiting for the answer. Does nothing once the dialog has answered.
    virtual void reject() = 0;
};

} // namespace tavrilune
