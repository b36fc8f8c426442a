#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <plist/plist.h>

namespace tavrilune {

// A property list that could not be written, or bytes that are not a property list of
// the expected shape.
class PropertyListError : public std::runtime_error {
public:
    enum class Case { encoding, decoding };

    PropertyListError(Case errorCase, const std::string& reason);

    Case errorCase() const { return case_; }

private:
    Case case_;
};

struct PropertyListNodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
// Owns a libplist node and everything below it.
using PropertyListNode = std::unique_ptr<std::remove_pointer_t<plist_t>, PropertyListNodeDeleter>;

namespace BinaryPropertyList {

// What a property list may expand to when read. The reader expands every reference to
// a shared object into its own copy and recurses once per nesting level, so a small
// hostile file could otherwise exhaust the stack or memory.
struct ReadingBounds {
    int maximumDepth = 32;
    std::uint64_t maximumObjects = std::uint64_t{1} << 20;
    // Bytes of data and string objects after expansion.
    std::uint64_t maximumPayloadBytes = std::uint64_t{1} << 30;
};

// The binary form ("bplist00") of the tree. The same tree always gives the same bytes.
std::vector<std::uint8_t> write(plist_t root);

// Reads the binary form; damaged, hostile or out-of-bounds input throws
// PropertyListError (decoding).
PropertyListNode read(std::span<const std::uint8_t> bytes, const ReadingBounds& bounds = {});

// True when the bytes are laid out as a binary property list (header, trailer, offset
// table) whose objects, expanded into a tree from the top object, stay within the
// bounds, whose strings are text without zero bytes and whose dictionary keys are
// strings. Other object contents are the reader's to judge.
bool isWithinBounds(std::span<const std::uint8_t> bytes, const ReadingBounds& bounds);

} // namespace BinaryPropertyList

} // namespace tavrilune
