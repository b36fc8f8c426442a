#include "core/clipboard/URLDetector.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include <unicode/uchar.h>

#include "core/support/Text.h"

namespace tavrilune::URLDetector {

namespace {

constexpr std::size_t kNoMatch = std::string_view::npos;

struct Match {
    std::size_t start = kNoMatch;
    std::string url;
};

struct Scheme {
    std::string_view name;
    bool hierarchical; // followed by "//"
};

constexpr std::array<Scheme, 7> kSchemes = {{
    {"http", true},
    {"https", true},
    {"ftp", true},
    {"ftps", true},
    {"sftp", true},
    {"file", true},
    {"mailto", false},
}};

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool isIn(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

bool isLinkCharacter(char32_t codePoint) {
    if (codePoint < 0x80) {
        return codePoint > 0x20 && codePoint < 0x7F && !isIn(static_cast<char>(codePoint), "<>\"`{}|\\^");
    }
    if (codePoint == 0xFFFD) {
        return false;
    }
    const auto c = static_cast<UChar32>(codePoint);
    return u_isalnum(c) || (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

// End of the run of link characters that starts at `begin`.
std::size_t linkRunEnd(std::string_view text, std::size_t begin) {
    std::size_t index = begin;
    while (index < text.size()) {
        const Text::DecodedCodePoint decoded = Text::decodeUtf8(text, index);
        if (!isLinkCharacter(decoded.codePoint)) {
            break;
        }
        index += decoded.length;
    }
    return index;
}

// Drops trailing sentence punctuation and closing brackets that close nothing inside
// the link, as in "(see https://example.com/a)." .
std::size_t withoutTrailingPunctuation(std::string_view text, std::size_t begin, std::size_t end) {
    constexpr std::string_view kOpening = "([{";
    constexpr std::string_view kClosing = ")]}";
    std::array<std::ptrdiff_t, 3> unbalanced{}; // closing minus opening, per bracket kind
    for (std::size_t index = begin; index < end; ++index) {
        if (const std::size_t kind = kOpening.find(text[index]); kind != std::string_view::npos) {
            --unbalanced[kind];
        } else if (const std::size_t closing = kClosing.find(text[index]); closing != std::string_view::npos) {
            ++unbalanced[closing];
        }
    }
    while (end > begin) {
        const char last = text[end - 1];
        if (isIn(last, ".,;:!?'*")) {
            --end;
            continue;
        }
        const std::size_t kind = kClosing.find(last);
        if (kind == std::string_view::npos || unbalanced[kind] <= 0) {
            break;
        }
        --unbalanced[kind];
        --end;
    }
    return end;
}

Match firstSchemeURL(std::string_view text) {
    for (std::size_t colon = text.find(':'); colon != kNoMatch; colon = text.find(':', colon + 1)) {
        for (const Scheme& scheme : kSchemes) {
            const std::size_t length = scheme.name.size();
            if (colon < length || !equalsIgnoringAsciiCase(text.substr(colon - length, length), scheme.name)) {
                continue;
            }
            const std::size_t start = colon - length;
            if (start > 0 && (isAsciiAlnum(text[start - 1]) || isIn(text[start - 1], "+-."))) {
                continue;
            }
            std::size_t bodyStart = colon + 1;
            if (scheme.hierarchical) {
                if (text.substr(bodyStart, 2) != "//") {
                    continue;
                }
                bodyStart += 2;
            }
            const std::size_t end = withoutTrailingPunctuation(text, start, linkRunEnd(text, bodyStart));
            if (end > bodyStart) {
                return {start, std::string(text.substr(start, end - start))};
            }
        }
    }
    return {};
}

bool isDomainCharacter(char c) { return isAsciiAlnum(c) || c == '.' || c == '-'; }

// Dot-separated labels of ASCII letters, digits and inner hyphens; at least
// `minimumLabels`, the last of at least two letters.
bool isHostName(std::string_view host, std::size_t minimumLabels) {
    std::size_t labels = 0;
    std::string_view last;
    std::size_t begin = 0;
    while (true) {
        const std::size_t dot = host.find('.', begin);
        const std::string_view label = host.substr(begin, dot == kNoMatch ? kNoMatch : dot - begin);
        if (label.empty() || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(), [](char c) { return isAsciiAlnum(c) || c == '-'; })) {
            return false;
        }
        ++labels;
        last = label;
        if (dot == kNoMatch) {
            break;
        }
        begin = dot + 1;
    }
    return labels >= minimumLabels && last.size() >= 2 && std::all_of(last.begin(), last.end(), isAsciiLetter);
}

// The end of the host-name characters from `begin`, without trailing dots and hyphens.
std::size_t hostEnd(std::string_view text, std::size_t begin) {
    std::size_t end = begin;
    while (end < text.size() && isDomainCharacter(text[end])) {
        ++end;
    }
    while (end > begin && isIn(text[end - 1], ".-")) {
        --end;
    }
    return end;
}

Match firstWebAddress(std::string_view text) {
    std::size_t index = 0;
    while (index + 4 <= text.size()) {
        if (!equalsIgnoringAsciiCase(text.substr(index, 4), "www.") ||
            (index > 0 && (isAsciiAlnum(text[index - 1]) || isIn(text[index - 1], "-_.@/")))) {
            ++index;
            continue;
        }
        const std::size_t end = hostEnd(text, index);
        if (isHostName(text.substr(index, end - index), 3)) {
            const std::size_t linkEnd = withoutTrailingPunctuation(text, index, linkRunEnd(text, index));
            return {index, "http://" + std::string(text.substr(index, linkEnd - index))};
        }
        // Any later "www." inside this host name is glued to a host character.
        index = std::max(end, index + 1);
    }
    return {};
}

bool isLocalPartCharacter(char c) { return isAsciiAlnum(c) || isIn(c, "._%+-"); }

Match firstEmailAddress(std::string_view text) {
    for (std::size_t at = text.find('@'); at != kNoMatch; at = text.find('@', at + 1)) {
        std::size_t start = at;
        while (start > 0 && isLocalPartCharacter(text[start - 1])) {
            --start;
        }
        while (start < at && text[start] == '.') {
            ++start;
        }
        const std::size_t end = hostEnd(text, at + 1);
        if (start == at || !isHostName(text.substr(at + 1, end - at - 1), 2)) {
            continue;
        }
        return {start, "mailto:" + std::string(text.substr(start, end - start))};
    }
    return {};
}

} // namespace

std::optional<std::string> firstURLString(std::string_view text) {
    Match best;
    for (Match match : {firstSchemeURL(text), firstWebAddress(text), firstEmailAddress(text)}) {
        if (match.start < best.start) {
            best = std::move(match);
        }
    }
    if (best.start == kNoMatch) {
        return std::nullopt;
    }
    return best.url;
}

} // namespace tavrilune::URLDetector
