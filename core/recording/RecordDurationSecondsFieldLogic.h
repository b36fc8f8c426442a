#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrilune {

// The rules of the recording-length box: it keeps its own text while the user types,
// applies every whole number at once, and on Return or losing focus reads the text as a
// decimal, rounds it and rewrites the text to the value in force. Values are clamped to
// 1...1800 seconds, never refused.
namespace RecordDurationSecondsFieldLogic {

struct Commit {
    // The value to store, when the text read as a number.
    std::optional<double> value;
    // The text the box shows afterwards: that of the value in force.
    std::string draft;

    friend bool operator==(const Commit&, const Commit&) = default;
};

// "1" for anything up to 1, else the value capped at 1800 and rounded, halves away from
// zero ("30", "1800").
std::string label(double seconds);

// The value the text applies while typing: a whole number, clamped, when it differs
// from the bound value; nothing for other text.
std::optional<double> applyDraftIfValid(std::string_view draft, double bound);

// Reads the text as a decimal number ("12.6", "1e3"), rounds and clamps it.
Commit commit(std::string_view draft, double bound);

// The text after the bound value changed to `value`: what the user is typing stays when
// it already reads as that whole number, else the text of the value.
std::string draftAfterBoundChange(std::string_view draft, bool isFocused, double value);

} // namespace RecordDurationSecondsFieldLogic

} // namespace tavrilune
