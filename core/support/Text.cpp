#include "core/support/Text.h"

#include <memory>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>
#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tavrilune::Text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isScalarValue(char32_t codePoint) { return codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF); }

void appendUtf8(std::string& out, char32_t codePoint) {
    if (!isScalarValue(codePoint)) {
        codePoint = kReplacement;
    }
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// ICU's own UTF-8 reader replaces a bad sequence as a whole; ours replaces byte by
// byte, so the text goes through our decoder on the way in.
icu::UnicodeString toUnicodeString(std::string_view text) {
    icu::UnicodeString result;
    for (std::size_t index = 0; index < text.size();) {
        const DecodedCodePoint decoded = decodeUtf8(text, index);
        result.append(static_cast<UChar32>(decoded.codePoint));
        index += decoded.length;
    }
    return result;
}

std::string toStdString(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

void check(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) {
        throw std::runtime_error(fmt::format("ICU {} failed: {}", what, u_errorName(status)));
    }
}

// Break iterators are not thread-safe and costly to build, so each thread keeps one.
icu::BreakIterator& characterBreakIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        check(status, "character break iterator");
        return created;
    }();
    return *iterator;
}

// Offset (in UTF-16 units) just past the first `count` grapheme clusters, and how many
// clusters that covers (fewer when the text is shorter).
struct GraphemeSpan {
    int32_t end;
    std::size_t clusters;
};

GraphemeSpan graphemeSpan(const icu::UnicodeString& text, std::size_t limit) {
    icu::BreakIterator& iterator = characterBreakIterator();
    iterator.setText(text);
    GraphemeSpan span{0, 0};
    while (span.clusters < limit) {
        const int32_t next = iterator.next();
        if (next == icu::BreakIterator::DONE) {
            break;
        }
        span.end = next;
        ++span.clusters;
    }
    // The iterator keeps a pointer to the text; leave it pointing at nothing that dies.
    static const icu::UnicodeString kEmpty;
    iterator.setText(kEmpty);
    return span;
}

const icu::Normalizer2& normalizer(bool composed) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance =
        composed ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
    check(status, "normaliser");
    return *instance;
}

std::string normalized(std::string_view text, bool composed) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString result = normalizer(composed).normalize(toUnicodeString(text), status);
    check(status, "normalisation");
    return toStdString(result);
}

} // namespace

DecodedCodePoint decodeUtf8(std::string_view bytes, std::size_t index) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[index + i]); };
    const unsigned char lead = byteAt(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0) {
            secondLow = 0xA0;
        } else if (lead == 0xED) {
            secondHigh = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0) {
            secondLow = 0x90;
        } else if (lead == 0xF4) {
            secondHigh = 0x8F;
        }
    } else {
        return {kReplacement, 1};
    }
    if (bytes.size() - index < length) {
        return {kReplacement, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char low = i == 1 ? secondLow : 0x80;
        const unsigned char high = i == 1 ? secondHigh : 0xBF;
        const unsigned char continuation = byteAt(i);
        if (continuation < low || continuation > high) {
            return {kReplacement, 1};
        }
        codePoint = (codePoint << 6) | (continuation & 0x3F);
    }
    return {codePoint, length};
}

bool isWhitespaceOrNewline(char32_t codePoint) {
    if ((codePoint >= 0x09 && codePoint <= 0x0D) || codePoint == 0x85) {
        return true;
    }
    if (codePoint > 0x10FFFF) {
        return false;
    }
    switch (u_charType(static_cast<UChar32>(codePoint))) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return true;
    default: return false;
    }
}

std::string trimmed(std::string_view text) {
    const std::u32string codePoints = toUtf32(text);
    std::size_t begin = 0;
    std::size_t end = codePoints.size();
    while (begin < end && isWhitespaceOrNewline(codePoints[begin])) {
        ++begin;
    }
    while (end > begin && isWhitespaceOrNewline(codePoints[end - 1])) {
        --end;
    }
    return toUtf8(std::u32string_view(codePoints).substr(begin, end - begin));
}

std::size_t graphemeCount(std::string_view text) { return graphemeSpan(toUnicodeString(text), SIZE_MAX).clusters; }

std::string graphemePrefix(std::string_view text, std::size_t count) {
    const icu::UnicodeString unicode = toUnicodeString(text);
    return toStdString(unicode.tempSubString(0, graphemeSpan(unicode, count).end));
}

std::string caseFolded(std::string_view text) {
    return toStdString(toUnicodeString(text).foldCase(U_FOLD_CASE_DEFAULT));
}

std::string lowercased(std::string_view text) {
    return toStdString(toUnicodeString(text).toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view text) {
    return toStdString(toUnicodeString(text).toUpper(icu::Locale::getRoot()));
}

std::string nfc(std::string_view text) { return normalized(text, true); }

std::string nfd(std::string_view text) { return normalized(text, false); }

std::u32string toUtf32(std::string_view text) {
    std::u32string result;
    result.reserve(text.size());
    for (std::size_t index = 0; index < text.size();) {
        const DecodedCodePoint decoded = decodeUtf8(text, index);
        result.push_back(decoded.codePoint);
        index += decoded.length;
    }
    return result;
}

std::string toUtf8(std::u32string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char32_t codePoint : text) {
        appendUtf8(result, codePoint);
    }
    return result;
}

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t index = 0; index < bytes.size();) {
        const DecodedCodePoint decoded = decodeUtf8(bytes, index);
        if (decoded.codePoint == kReplacement && decoded.length == 1) {
            return false;
        }
        index += decoded.length;
    }
    return true;
}

std::optional<int> hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

int localizedStandardCompare(std::string_view a, std::string_view b) {
    // A collator is not safe to share between threads: each thread keeps its own.
    thread_local const std::unique_ptr<icu::Collator> collator = [] {
        // Without a language (LANG=C) ICU chooses en_US_POSIX, whose collation puts every
        // capital before every small letter like a byte order; the root rules do not.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string_view(locale.getVariant()) == "POSIX") {
            locale = icu::Locale::getRoot();
        }
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !made) {
            throw std::runtime_error(fmt::format("ICU collator unavailable: {}", u_errorName(status)));
        }
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        made->setStrength(icu::Collator::SECONDARY);
        return made;
    }();
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) {
        return a.compare(b);
    }
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

} // namespace tavrilune::Text
