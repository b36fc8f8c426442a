#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Unicode text operations on UTF-8 strings, backed by ICU. Invalid UTF-8 is read with
// each bad byte replaced by U+FFFD.
namespace tavrilune::Text {

// True for the white-space-and-newline set: Unicode general category Z, U+0009 to
// U+000D, U+0085, U+2028 and U+2029.
bool isWhitespaceOrNewline(char32_t codePoint);

// The text without leading and trailing white space and newlines (set above).
std::string trimmed(std::string_view text);

// Number of extended grapheme clusters (user-perceived characters).
std::size_t graphemeCount(std::string_view text);

// The first `count` grapheme clusters of the text.
std::string graphemePrefix(std::string_view text, std::size_t count);

// Locale-independent full case folding.
std::string caseFolded(std::string_view text);

// Lower-case mapping without a locale (root locale).
std::string lowercased(std::string_view text);

// Full upper-case mapping without a locale (root locale): one character may become
// several ("ß" gives "SS").
std::string uppercased(std::string_view text);

// Canonical composition (NFC) and decomposition (NFD).
std::string nfc(std::string_view text);
std::string nfd(std::string_view text);

// Orders texts as people expect in a list of names: by the rules of the process's
// collation locale, letter case ignored and embedded numbers by their value ("项目2"
// before "项目10"). Negative, zero or positive like a three-way comparison.
int localizedStandardCompare(std::string_view a, std::string_view b);

// One code point read from UTF-8 and the number of bytes it took.
struct DecodedCodePoint {
    char32_t codePoint;
    std::size_t length;
};

// The code point whose encoding begins at byte `index` of `bytes` (index < size). A byte
// that does not begin a well-formed sequence (no overlong forms, no surrogates, nothing
// past U+10FFFF, no truncation) reads as U+FFFD of length 1, so each bad byte becomes
// exactly one replacement character, as everywhere in this namespace.
DecodedCodePoint decodeUtf8(std::string_view bytes, std::size_t index);

// The code points of the text, decoded from UTF-8, and back.
std::u32string toUtf32(std::string_view text);
std::string toUtf8(std::u32string_view text);

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// The value of an ASCII hexadecimal digit of either case; nothing for any other byte.
std::optional<int> hexDigitValue(char c);

} // namespace tavrilune::Text
