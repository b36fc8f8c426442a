// Binary property lists: bytes outside the reader's bounds or not a property list are
// refused with PropertyListError (decoding); a tree that is read writes back, and the
// bytes written read back into the same tree. The same tree need not give the same
// bytes twice: the library's writer merges equal booleans and numbers by a hash that
// also covers bytes of the value it never set, so how many objects it writes varies.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/clipboard/BinaryPropertyList.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::require;

namespace {

// The tree in the library's XML form, which names every node and value in order.
std::string xmlOf(plist_t tree) {
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(tree, &xml, &length);
    require(xml != nullptr, "a tree that was read has an XML form");
    const std::unique_ptr<char, void (*)(char*)> owned(xml, plist_to_xml_free);
    return std::string(xml, length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const bool withinBounds = BinaryPropertyList::isWithinBounds(bytes, {});
    PropertyListNode tree;
    try {
        tree = BinaryPropertyList::read(bytes);
    } catch (const PropertyListError& error) {
        require(error.errorCase() == PropertyListError::Case::decoding, "a read fails only as decoding");
        return 0;
    }
    require(withinBounds, "only bytes within the bounds are read");
    const std::vector<std::uint8_t> written = BinaryPropertyList::write(tree.get());
    const PropertyListNode again = BinaryPropertyList::read(written);
    require(xmlOf(again.get()) == xmlOf(tree.get()), "written bytes read back into the same tree");
    return 0;
}
