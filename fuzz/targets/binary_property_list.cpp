// Binary property lists: bytes outside the reader's bounds or not a property list are
// refused with PropertyListError (decoding); a tree that is read writes back, and the
// bytes written read back into a tree that writes the same bytes.

#include <cstdint>
#include <span>
#include <vector>

#include "core/clipboard/BinaryPropertyList.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::require;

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
    require(BinaryPropertyList::write(again.get()) == written, "written bytes read back and write the same bytes");
    return 0;
}
