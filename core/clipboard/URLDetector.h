#pragma once

#include <optional>
#include <string>
#include <string_view>

// Finds links in copied text. The rules decide whether a copy is a link record and so
// enter its content hash: changing them would split stored duplicates, so they are
// fixed here:
// - a URL with the scheme http, https, ftp, ftps, sftp or file followed by "://", or
//   mailto followed by ":", in any letter case, not glued to a preceding letter or digit;
// - an address beginning "www." with at least two further dot-separated labels of ASCII
//   letters, digits and hyphens, the last of at least two letters, not glued to a
//   preceding letter, digit or one of - _ . @ /; its absolute form is prefixed with
//   "http://";
// - an e-mail address (ASCII local part, a domain of at least two such labels); its
//   absolute form is prefixed with "mailto:".
// A link runs until white space, a control character, one of < > " ` { } | \ ^, or a
// non-ASCII character that is not a letter, digit or mark (so Chinese punctuation ends
// it); trailing . , ; : ! ? ' * and unbalanced closing brackets are not part of it.
namespace tavrilune::URLDetector {

// The absolute string of the link that starts first in the text.
std::optional<std::string> firstURLString(std::string_view text);

} // namespace tavrilune::URLDetector
