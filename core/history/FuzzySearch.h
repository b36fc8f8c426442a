#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ClipboardRecord.h"

// The one set of search rules: every search field, list and store compares texts
// through these functions so that a query finds the same things everywhere.
namespace tavrilune::FuzzySearch {

// The text folded for comparison: case-folded without a locale, diacritics (non-spacing
// marks) removed, composed again (NFC), then every space, line feed, tab and carriage
// return removed. Other blanks, the no-break and ideographic spaces included, stay, and
// width is not folded. The SQLite store keeps this form of every record, so its result
// for a given text must never change.
std::string normalize(std::string_view text);

// True when the needle is empty or is an ordered subsequence of the haystack, compared
// by user-perceived character (canonically equivalent characters are equal). Each
// haystack character serves at most once; the walk is greedy and never backtracks.
// Neither text is folded here: callers pass normalised texts.
bool matches(std::string_view needle, std::string_view haystack);

// A needle split into characters once, for testing many haystacks against it.
class Needle {
public:
    explicit Needle(std::string_view needle);

    // What matches(needle, haystack) answers.
    bool matches(std::string_view haystack) const;
    // The answer for the text the bytes spell once each invalid byte is replaced, when
    // the bytes decide it before anything but valid characters that stand alone comes up;
    // absent otherwise. It reads no further than it must, so it costs little on long
    // haystacks that match early.
    std::optional<bool> matchesFromStart(std::string_view bytes) const;

private:
    // The needle's characters in composed form, and the code point of each that is one
    // (a negative value for those that are not).
    std::vector<std::string> characters_;
    std::vector<std::int32_t> codePoints_;
};

// True for a code point that is a user-perceived character of its own beside any other
// such code point, and in composed form: a text made only of these is compared code point
// by code point. Normalised text almost always is.
bool standsAlone(std::int32_t codePoint);

// True when the query (already normalised) is not empty and the normalised name
// contains it as one contiguous run. An absent or empty name never matches.
bool matchesSourceApplication(std::string_view query, const std::optional<std::string>& name);

// The records that match the query as typed, best first: those whose main text equals
// the query, then those containing it, then the other text matches, then the records
// found only through their source application; input order within each group. A query
// that normalises to nothing returns the records unchanged.
std::vector<ClipboardRecord> filter(const std::vector<ClipboardRecord>& records, std::string_view query);

} // namespace tavrilune::FuzzySearch
