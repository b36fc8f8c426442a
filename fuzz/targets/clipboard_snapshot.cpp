// A stored pasteboard snapshot (the bytes kept beside an image record): damage is
// refused with PropertyListError, CorruptSnapshotFileError or the missing-preview
// error; a snapshot that decodes encodes and decodes to itself when its type names can
// be written, and one that restores puts exactly its items on the pasteboard.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/clipboard/BinaryPropertyList.h"
#include "core/clipboard/ClipboardPasteboardSnapshot.h"
#include "core/clipboard/fake/FakePasteboard.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::isDocumented;
using tavrilune::fuzz::require;

namespace {

// Absent and false mean the same, and only true is written.
ClipboardPasteboardSnapshot withoutFalseFlags(ClipboardPasteboardSnapshot snapshot) {
    for (auto& item : snapshot.items) {
        for (auto& representation : item) {
            if (representation.usesPreview == false) {
                representation.usesPreview.reset();
            }
        }
    }
    return snapshot;
}

void checkRoundTrip(std::span<const std::uint8_t> bytes) {
    std::optional<ClipboardPasteboardSnapshot> snapshot;
    try {
        snapshot = withoutFalseFlags(ClipboardPasteboardSnapshot::decoded(bytes));
    } catch (const PropertyListError& error) {
        require(error.errorCase() == PropertyListError::Case::decoding, "a snapshot fails to read only as decoding");
        return;
    }
    PasteboardBytes encoded;
    try {
        encoded = snapshot->encoded();
    } catch (const PropertyListError& error) {
        // Documented for type names that are not text.
        require(error.errorCase() == PropertyListError::Case::encoding, "a snapshot fails to write only as encoding");
        return;
    }
    require(ClipboardPasteboardSnapshot::decoded(encoded) == *snapshot, "a snapshot reads back from its encoding");
}

void checkRestore(std::span<const std::uint8_t> bytes, const std::optional<PasteboardBytes>& preview) {
    FakePasteboard pasteboard;
    std::vector<PasteboardItem> items;
    try {
        items = ClipboardPasteboardSnapshot::restoredItems(bytes, preview);
    } catch (...) {
        isDocumented<PropertyListError, CorruptSnapshotFileError, ClipboardPasteboardSnapshotError>(
            std::current_exception());
        return;
    }
    require(!items.empty(), "a restorable snapshot has items");
    require(ClipboardPasteboardSnapshot::restore(bytes, preview, pasteboard), "the pasteboard takes the items");
    require(!pasteboard.writes.empty() && pasteboard.writes.back().items == items,
            "restoring writes exactly the rebuilt items");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const bool hasPreview = input.flag();
    const std::vector<std::uint8_t> preview = input.sizedBytes();
    const std::vector<std::uint8_t> bytes = input.restBytes();
    checkRoundTrip(bytes);
    checkRestore(bytes, hasPreview ? std::optional<PasteboardBytes>(preview) : std::nullopt);
    return 0;
}
