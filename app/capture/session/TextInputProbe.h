#pragma once

#include <string>

namespace tavrilune {

// The text field that holds the focus in the capture overlay, as the session's keys and
// commits need it: whether an input method is still composing there (its text is not
// typed yet, so Return, Escape and presses belong to the input method) and a way to
// type into it. Main thread only.
class TextInputProbe {
public:
    virtual ~TextInputProbe() = default;

    // The focused field shows uncommitted composition text.
    virtual bool hasMarkedText() const = 0;
    // The focused item of the overlay is a text field.
    virtual bool isEditingText() const = 0;
    // Replaces the focused field's selection, or inserts at its cursor, as typing would;
    // the field then reports its new text as it does for typing. False when no text field
    // has the focus.
    virtual bool insertText(const std::string& text) = 0;
};

} // namespace tavrilune
