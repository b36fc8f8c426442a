#include "core/history/FuzzySearch.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <unordered_set>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "core/support/Text.h"

namespace tavrilune::FuzzySearch {

namespace {

bool isStrippedBlank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

void checkIcu(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("ICU ") + what + " failed: " + u_errorName(status));
    }
}

// The ICU instances are process-wide singletons; looking them up once keeps the lookup
// out of the per-record path.
const icu::Normalizer2& nfdNormalizer() {
    static const icu::Normalizer2* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* found = icu::Normalizer2::getNFDInstance(status);
        checkIcu(status, "NFD normaliser");
        return found;
    }();
    return *instance;
}

const icu::Normalizer2& nfcNormalizer() {
    static const icu::Normalizer2* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* found = icu::Normalizer2::getNFCInstance(status);
        checkIcu(status, "NFC normaliser");
        return found;
    }();
    return *instance;
}

// ASCII folds A-Z only, and the normal forms leave it alone. Written without branches
// because most text is mostly ASCII.
void appendFoldedAscii(std::string& result, const uint8_t* begin, const uint8_t* end) {
    const std::size_t start = result.size();
    result.resize(start + static_cast<std::size_t>(end - begin));
    char* out = result.data() + start;
    for (const uint8_t* in = begin; in != end; ++in) {
        const uint8_t c = *in;
        *out = static_cast<char>(c + (static_cast<unsigned>(c - 'A') < 26u ? 'a' - 'A' : 0));
        out += isStrippedBlank(static_cast<char>(c)) ? 0 : 1;
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
}

// Drops general category Mn in place: the marks that decomposition splits off accented
// letters. Spacing marks (Mc) carry meaning in many scripts and stay.
void removeNonSpacingMarks(icu::UnicodeString& text) {
    const int32_t length = text.length();
    char16_t* buffer = text.getBuffer(length);
    int32_t read = 0;
    int32_t write = 0;
    while (read < length) {
        const int32_t start = read;
        UChar32 codePoint;
        U16_NEXT(buffer, read, length, codePoint);
        if (u_charType(codePoint) == U_NON_SPACING_MARK) {
            continue;
        }
        for (int32_t i = start; i < read; ++i) {
            buffer[write++] = buffer[i];
        }
    }
    text.releaseBuffer(write);
}

// The definition of the fold, step by step: case folding, canonical decomposition,
// non-spacing marks dropped, canonical composition. Appends the UTF-8 result; blanks
// are left for the caller.
void appendFullyFolded(std::string& result, std::string_view run) {
    // Scratch strings keep their capacity between calls.
    thread_local icu::UnicodeString text;
    thread_local icu::UnicodeString decomposed;
    thread_local icu::UnicodeString composed;

    text.remove();
    const auto* bytes = reinterpret_cast<const uint8_t*>(run.data());
    const auto length = static_cast<int32_t>(run.size());
    int32_t offset = 0;
    while (offset < length) {
        const int32_t start = offset;
        UChar32 codePoint;
        U8_NEXT(bytes, offset, length, codePoint);
        if (codePoint < 0) {
            // One U+FFFD per malformed byte, as every other text operation reads it.
            codePoint = 0xFFFD;
            offset = start + 1;
        }
        text.append(codePoint);
    }
    text.foldCase(U_FOLD_CASE_DEFAULT);

    UErrorCode status = U_ZERO_ERROR;
    nfdNormalizer().normalize(text, decomposed, status);
    checkIcu(status, "NFD normalisation");
    removeNonSpacingMarks(decomposed);
    nfcNormalizer().normalize(decomposed, composed, status);
    checkIcu(status, "NFC normalisation");
    composed.toUTF8String(result);
}

// A character whose fold does not depend on its neighbours: its folded form is only
// starters that neither fold, nor decompose, nor can be the second half of a
// composition, and what it drops (its marks) leaves the neighbours alone. Such
// characters fold one by one; a run of the others, which may compose or reorder with
// what is next to them, goes through the full steps together with the character before
// it. Every character of the Basic Multilingual Plane is classified once, from the full
// steps themselves, so the fast way cannot drift from the definition.
class FoldTable {
public:
    FoldTable() : mappingIndex_(0x10000, 0) {
        mappings_.emplace_back(); // index 0: no mapping
        std::string folded;
        for (UChar32 c = 0x80; c <= 0xFFFF; ++c) {
            if (U_IS_SURROGATE(c)) {
                continue;
            }
            if (isStable(c)) {
                unchanged_[static_cast<std::size_t>(c)] = true;
                continue;
            }
            std::string character;
            appendUtf8(character, c);
            folded.clear();
            appendFullyFolded(folded, character);
            if (!foldsIntoStableCharacters(folded)) {
                continue;
            }
            mappingIndex_[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(mappings_.size());
            mappings_.push_back(folded);
        }
    }

    // True for a character that folds to itself in every context.
    bool isUnchanged(UChar32 c) const { return c >= 0 && c <= 0xFFFF && unchanged_[static_cast<std::size_t>(c)]; }
    // The folded form of a character that folds alike in every context, or nullptr.
    const std::string* mapping(UChar32 c) const {
        if (c < 0 || c > 0xFFFF) {
            return nullptr;
        }
        const std::uint16_t index = mappingIndex_[static_cast<std::size_t>(c)];
        return index == 0 ? nullptr : &mappings_[index];
    }
    bool foldsAlone(UChar32 c) const { return isUnchanged(c) || mapping(c) != nullptr; }

private:
    // A starter that is no mark, neither folds nor decomposes, and is never the second
    // half of a composition (those all have a quick check of "maybe" or "no" for NFC).
    static bool isStable(UChar32 c) {
        return u_getCombiningClass(c) == 0 && u_charType(c) != U_NON_SPACING_MARK &&
               u_getIntPropertyValue(c, UCHAR_NFD_QUICK_CHECK) == UNORM_YES &&
               u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) == UNORM_YES &&
               !u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEFOLDED);
    }

    // A character that folds to nothing is no starter: whatever stood before it may
    // still compose with what follows, so it cannot be folded alone.
    static bool foldsIntoStableCharacters(std::string_view folded) {
        if (folded.empty()) {
            return false;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(folded.data());
        const auto length = static_cast<int32_t>(folded.size());
        int32_t offset = 0;
        while (offset < length) {
            UChar32 c;
            U8_NEXT(bytes, offset, length, c);
            if (c < 0) {
                return false;
            }
            if (c < 0x80 ? isStrippedBlank(static_cast<char>(c)) : !isStable(c)) {
                return false;
            }
        }
        return true;
    }

    static void appendUtf8(std::string& out, UChar32 c) {
        char buffer[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(buffer, length, c);
        out.append(buffer, static_cast<std::size_t>(length));
    }

    std::bitset<0x10000> unchanged_;
    std::vector<std::uint16_t> mappingIndex_;
    std::vector<std::string> mappings_;
};

const FoldTable& foldTable() {
    static const FoldTable table;
    return table;
}

// Where a run of characters that need the full steps ends: at the next character that
// folds alone. A malformed byte counts as one character of the run.
int32_t endOfEntangledRun(const FoldTable& table, const uint8_t* bytes, int32_t offset, int32_t length) {
    while (offset < length && bytes[offset] >= 0x80) {
        const int32_t start = offset;
        UChar32 codePoint;
        U8_NEXT(bytes, offset, length, codePoint);
        if (codePoint < 0) {
            offset = start + 1;
        } else if (table.foldsAlone(codePoint)) {
            return start;
        }
    }
    return offset;
}

// ASCII without carriage returns: every byte is a character of its own (a CR LF pair
// would be one character).
bool isPlainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; });
}

// A code point that is a character of its own beside any other such code point, and is
// in composed form: no segmentation rule joins two of these grapheme cluster break
// classes, and a lone code point that passes the NFC quick check is its own composed
// form. Text made of them is compared code point by code point, without a break
// iterator or normaliser; normalised text almost always is.
bool isPlainCodePointUncached(UChar32 c) {
    switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER:
    case U_GCB_CONTROL:
    case U_GCB_LF:
    case U_GCB_LV:
    case U_GCB_LVT: return u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) != UNORM_NO;
    default: return false;
    }
}

class PlainCodePoints {
public:
    PlainCodePoints() {
        for (UChar32 c = 0; c <= 0xFFFF; ++c) {
            if (isPlainCodePointUncached(c)) {
                bits_[static_cast<std::size_t>(c)] = true;
            }
        }
    }
    bool contains(UChar32 c) const {
        if (c < 0) {
            return false;
        }
        return c <= 0xFFFF ? bits_[static_cast<std::size_t>(c)] : isPlainCodePointUncached(c);
    }

private:
    std::bitset<0x10000> bits_;
};

bool isPlainCodePoint(UChar32 c) {
    static const PlainCodePoints table;
    return table.contains(c);
}

bool isOneCharacterPerCodePoint(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    while (offset < length) {
        UChar32 codePoint;
        U8_NEXT(bytes, offset, length, codePoint);
        if (!isPlainCodePoint(codePoint)) {
            return false;
        }
    }
    return true;
}

// Break iterators are costly to build and not thread-safe, so each thread keeps one.
icu::BreakIterator& characterBreakIterator() {
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        checkIcu(status, "character break iterator");
        return created;
    }();
    return *iterator;
}

// Calls `visit` with each user-perceived character of the UTF-8 text, in order, until
// it returns false.
template <typename Visit>
void forEachCharacter(std::string_view text, Visit&& visit) {
    const auto length = static_cast<int32_t>(text.size());
    if (isOneCharacterPerCodePoint(text)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        int32_t offset = 0;
        while (offset < length) {
            const int32_t start = offset;
            U8_FWD_1(bytes, offset, length);
            if (!visit(text.substr(start, offset - start))) {
                return;
            }
        }
        return;
    }

    UErrorCode status = U_ZERO_ERROR;
    UText utf8 = UTEXT_INITIALIZER;
    utext_openUTF8(&utf8, text.data(), length, &status);
    checkIcu(status, "UTF-8 text");
    icu::BreakIterator& iterator = characterBreakIterator();
    iterator.setText(&utf8, status);
    checkIcu(status, "character segmentation");
    // On UTF-8 text the boundaries are byte offsets.
    int32_t start = iterator.first();
    for (int32_t end = iterator.next(); end != icu::BreakIterator::DONE; start = end, end = iterator.next()) {
        if (!visit(text.substr(start, end - start))) {
            break;
        }
    }
    // The iterator keeps pointing at the text; leave it pointing at nothing that dies.
    static const icu::UnicodeString kEmpty;
    iterator.setText(kEmpty);
    utext_close(&utf8);
}

// Whether the character is known to be in composed normal form without normalising it.
bool isComposedCharacter(std::string_view character) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(character.data());
    const auto length = static_cast<int32_t>(character.size());
    int32_t offset = 0;
    UChar32 codePoint;
    U8_NEXT(bytes, offset, length, codePoint);
    if (codePoint >= 0 && offset == length) {
        return u_getIntPropertyValue(codePoint, UCHAR_NFC_QUICK_CHECK) != UNORM_NO;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(character.data(), length));
    return nfcNormalizer().quickCheck(unicode, status) == UNORM_YES && U_SUCCESS(status);
}

std::string composedCharacter(std::string_view character) {
    return isComposedCharacter(character) ? std::string(character) : Text::nfc(character);
}

// Canonical equivalence of one character against a character already in NFC: two
// composed forms are equivalent exactly when they are identical.
bool sameCharacter(std::string_view character, const std::string& composed) {
    if (character == composed) {
        return true;
    }
    if (isComposedCharacter(character)) {
        return false;
    }
    return Text::nfc(character) == composed;
}

// The greedy walk over a haystack of plain code points, each of which is a composed
// character. A code point becomes a character only once the next one is known to be
// plain too; absent when the haystack turns out not to be plain (or not valid UTF-8)
// before the answer is.
std::optional<bool> matchesPlainHaystack(const std::vector<int32_t>& wanted, std::string_view haystack) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(haystack.data());
    const auto length = static_cast<int32_t>(haystack.size());
    std::size_t found = 0;
    // No wanted code point is negative, so nothing pending matches none.
    UChar32 pending = -1;
    int32_t offset = 0;
    while (offset < length) {
        UChar32 codePoint = bytes[offset];
        if (codePoint < 0x80) {
            // Every ASCII character but the carriage return is plain.
            ++offset;
            if (codePoint == '\r') {
                return std::nullopt;
            }
        } else {
            U8_NEXT(bytes, offset, length, codePoint);
            if (!isPlainCodePoint(codePoint)) {
                return std::nullopt;
            }
        }
        if (pending == wanted[found] && ++found == wanted.size()) {
            return true;
        }
        pending = codePoint;
    }
    return pending == wanted[found] && ++found == wanted.size();
}

} // namespace

std::string normalize(std::string_view text) {
    const FoldTable& table = foldTable();
    std::string result;
    result.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    // The last character folded alone: where it began in the text and in the result, so
    // that an entangled run can take it back as the starter it may compose with.
    int32_t previousStart = -1;
    std::size_t previousResultSize = 0;
    while (offset < length) {
        const int32_t start = offset;
        const std::size_t resultSize = result.size();
        const uint8_t lead = bytes[offset];
        if (lead < 0x80) {
            int32_t end = offset + 1;
            while (end < length && bytes[end] < 0x80) {
                ++end;
            }
            appendFoldedAscii(result, bytes + offset, bytes + end);
            previousStart = end - 1;
            previousResultSize = result.size() - (isStrippedBlank(static_cast<char>(bytes[end - 1])) ? 0 : 1);
            offset = end;
            continue;
        }
        UChar32 codePoint;
        U8_NEXT(bytes, offset, length, codePoint);
        if (table.isUnchanged(codePoint)) {
            result.append(text.substr(start, offset - start));
            previousStart = start;
            previousResultSize = resultSize;
            continue;
        }
        if (const std::string* mapping = table.mapping(codePoint)) {
            result.append(*mapping);
            previousStart = start;
            previousResultSize = resultSize;
            continue;
        }
        offset = endOfEntangledRun(table, bytes, start, length);
        const int32_t runStart = previousStart >= 0 ? previousStart : start;
        if (previousStart >= 0) {
            result.resize(previousResultSize);
        }
        const std::size_t runResultStart = result.size();
        appendFullyFolded(result, text.substr(runStart, offset - runStart));
        // The blanks are ASCII and no other character folds into one, so only the
        // character taken back can bring one.
        const auto runBegin = result.begin() + static_cast<std::ptrdiff_t>(runResultStart);
        result.erase(std::remove_if(runBegin, result.end(), isStrippedBlank), result.end());
        previousStart = -1;
    }
    return result;
}

bool matches(std::string_view needle, std::string_view haystack) {
    if (needle.empty()) {
        return true;
    }
    if (haystack.empty()) {
        return false;
    }
    if (isPlainAscii(needle) && isPlainAscii(haystack)) {
        std::size_t position = 0;
        for (const char c : needle) {
            position = haystack.find(c, position);
            if (position == std::string_view::npos) {
                return false;
            }
            ++position;
        }
        return true;
    }
    return Needle(needle).matches(haystack);
}

Needle::Needle(std::string_view needle) {
    characters_.reserve(needle.size());
    forEachCharacter(needle, [&](std::string_view character) {
        characters_.push_back(composedCharacter(character));
        return true;
    });
    codePoints_.reserve(characters_.size());
    for (const std::string& character : characters_) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(character.data());
        const auto length = static_cast<int32_t>(character.size());
        int32_t offset = 0;
        UChar32 codePoint;
        U8_NEXT(bytes, offset, length, codePoint);
        // The plain walk compares one code point at a time: a character of several never
        // equals one of them.
        codePoints_.push_back(codePoint >= 0 && offset == length ? codePoint : -2);
    }
}

std::optional<bool> Needle::matchesFromStart(std::string_view bytes) const {
    if (characters_.empty()) {
        return true;
    }
    return matchesPlainHaystack(codePoints_, bytes);
}

bool Needle::matches(std::string_view haystack) const {
    if (characters_.empty()) {
        return true;
    }
    if (haystack.empty()) {
        return false;
    }
    if (const std::optional<bool> plainAnswer = matchesPlainHaystack(codePoints_, haystack)) {
        return *plainAnswer;
    }

    std::size_t found = 0;
    forEachCharacter(haystack, [&](std::string_view character) {
        if (sameCharacter(character, characters_[found])) {
            ++found;
        }
        return found < characters_.size();
    });
    return found == characters_.size();
}

bool standsAlone(std::int32_t codePoint) { return isPlainCodePoint(codePoint); }

bool matchesSourceApplication(std::string_view query, const std::optional<std::string>& name) {
    if (query.empty() || !name || name->empty()) {
        return false;
    }
    return normalize(*name).find(query) != std::string::npos;
}

namespace {

// The normalised texts of one record, each folded at most once.
class RecordTexts {
public:
    explicit RecordTexts(const ClipboardRecord& record) : record_(record) {}

    bool matches(const std::string& needle) {
        if (FuzzySearch::matches(needle, preview())) {
            return true;
        }
        if (record_.text && *record_.text != record_.preview && FuzzySearch::matches(needle, text())) {
            return true;
        }
        return record_.urlString && *record_.urlString != record_.preview && FuzzySearch::matches(needle, url());
    }

    // 0: the main text is the query; 1: it contains the query; 2: any other match.
    int rank(const std::string& needle) {
        const std::string& primary = record_.text ? text() : record_.urlString ? url() : preview();
        if (primary == needle) {
            return 0;
        }
        return primary.find(needle) != std::string::npos ? 1 : 2;
    }

private:
    static const std::string& folded(std::optional<std::string>& cache, const std::string& raw) {
        if (!cache) {
            cache = normalize(raw);
        }
        return *cache;
    }
    const std::string& preview() { return folded(preview_, record_.preview); }
    const std::string& text() { return folded(text_, *record_.text); }
    const std::string& url() { return folded(url_, *record_.urlString); }

    const ClipboardRecord& record_;
    std::optional<std::string> preview_;
    std::optional<std::string> text_;
    std::optional<std::string> url_;
};

} // namespace

std::vector<ClipboardRecord> filter(const std::vector<ClipboardRecord>& records, std::string_view query) {
    const std::string needle = normalize(query);
    if (needle.empty()) {
        return records;
    }

    std::vector<const ClipboardRecord*> byRank[3];
    std::unordered_set<Uuid> matchedIDs;
    for (const ClipboardRecord& record : records) {
        RecordTexts texts(record);
        if (!texts.matches(needle)) {
            continue;
        }
        matchedIDs.insert(record.id);
        byRank[texts.rank(needle)].push_back(&record);
    }

    std::vector<ClipboardRecord> result;
    for (const auto& group : byRank) {
        for (const ClipboardRecord* record : group) {
            result.push_back(*record);
        }
    }
    for (const ClipboardRecord& record : records) {
        if (matchedIDs.contains(record.id)) {
            continue;
        }
        if (matchesSourceApplication(needle, record.sourceApplicationName)) {
            result.push_back(record);
        }
    }
    return result;
}

} // namespace tavrilune::FuzzySearch
