#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/clipboard/BinaryPropertyList.h"
#include "core/clipboard/ClipboardPasteboardSnapshot.h"
#include "tests/core/clipboard/ClipboardTestSupport.h"
#include "tests/core/clipboard/PDFFixture.h"

namespace tavrilune {
namespace {

using testing::Bytes;

// Every proper prefix of `valid`, then `mutations` copies with a few random bytes
// replaced and, now and then, cut short. The seed is fixed so a failure replays.
template <typename Reader>
void feedCorruptedVersions(const Bytes& valid, int mutations, Reader read) {
    for (std::size_t length = 0; length < valid.size(); ++length) {
        read(Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length)));
    }
    std::mt19937 random(20240611);
    for (int i = 0; i < mutations; ++i) {
        Bytes mutated = valid;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int change = 0; change < changes; ++change) {
            mutated[random() % mutated.size()] = static_cast<std::uint8_t>(random());
        }
        if (random() % 4 == 0) {
            mutated.resize(random() % mutated.size());
        }
        read(mutated);
    }
}

Bytes validSnapshotFile() {
    const ClipboardPasteboardSnapshot snapshot{{
        {{"public.png", {}, true}, {"public.utf8-plain-text", {'h', 'i'}, {}}, {"应用/类型", Bytes(40, 7), {}}},
        {{"com.example.layer", {1, 2, 3}, {}}},
    }};
    return snapshot.encoded();
}

TEST(CorruptedInput, SnapshotReaderRefusesDamagedFilesWithoutCrashing) {
    const Bytes preview = {9, 9, 9};
    int restored = 0;
    feedCorruptedVersions(validSnapshotFile(), 5000, [&](const Bytes& bytes) {
        try {
            ClipboardPasteboardSnapshot::restoredItems(bytes, preview);
            ++restored;
        } catch (const PropertyListError&) {
        } catch (const CorruptSnapshotFileError&) {
        } catch (const ClipboardPasteboardSnapshotError&) {
        }
    });
    // Mutations inside data bytes still read; the test must have reached the decoder.
    EXPECT_GT(restored, 0);
}

// A binary property list whose objects are given as raw bytes; references and offsets
// are 4 bytes wide, object 0 is the top.
Bytes binaryPropertyList(const std::vector<Bytes>& objects) {
    Bytes file = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint32_t> offsets;
    for (const Bytes& object : objects) {
        offsets.push_back(static_cast<std::uint32_t>(file.size()));
        file.insert(file.end(), object.begin(), object.end());
    }
    const auto appendBigEndian = [&](std::uint64_t value, int size) {
        for (int i = size - 1; i >= 0; --i) {
            file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    const std::uint64_t offsetTable = file.size();
    for (std::uint32_t offset : offsets) {
        appendBigEndian(offset, 4);
    }
    file.insert(file.end(), {0, 0, 0, 0, 0, 0, 4, 4});
    appendBigEndian(objects.size(), 8);
    appendBigEndian(0, 8);
    appendBigEndian(offsetTable, 8);
    return file;
}

Bytes arrayOf(std::initializer_list<std::uint32_t> references) {
    Bytes object = {static_cast<std::uint8_t>(0xA0 | references.size())};
    for (std::uint32_t reference : references) {
        object.insert(object.end(),
                      {static_cast<std::uint8_t>(reference >> 24), static_cast<std::uint8_t>(reference >> 16),
                       static_cast<std::uint8_t>(reference >> 8), static_cast<std::uint8_t>(reference)});
    }
    return object;
}

TEST(CorruptedInput, PropertyListsThatWouldExpandWithoutBoundAreRefused) {
    // 100,000 nested arrays would exhaust the reader's stack.
    std::vector<Bytes> nested;
    for (std::uint32_t i = 0; i < 100000; ++i) {
        nested.push_back(i + 1 < 100000 ? arrayOf({i + 1}) : arrayOf({}));
    }
    // Each level refers twice to the next: 2^30 leaves once expanded.
    std::vector<Bytes> doubling;
    for (std::uint32_t i = 0; i < 30; ++i) {
        doubling.push_back(arrayOf({i + 1, i + 1}));
    }
    doubling.push_back({0x4F, 0x11, 0x04, 0x00}); // data of 1024 bytes
    doubling.back().resize(doubling.back().size() + 1024);
    const Bytes cyclic = binaryPropertyList({arrayOf({0})});

    for (const Bytes& file : {binaryPropertyList(nested), binaryPropertyList(doubling), cyclic}) {
        EXPECT_THROW(ClipboardPasteboardSnapshot::decoded(file), PropertyListError);
    }

    // Within bounds the same construction reads.
    EXPECT_NO_THROW(BinaryPropertyList::read(binaryPropertyList({arrayOf({1, 1}), arrayOf({})})));
}

// The writer would turn such a string into other text, so a snapshot read from it could
// not be stored again as it was.
TEST(CorruptedInput, PropertyListStringsThatAreNotTextAndKeysThatAreNoStringsAreRefused) {
    EXPECT_THROW(BinaryPropertyList::read(binaryPropertyList({{0x52, 'a', 0x90}})), PropertyListError);
    EXPECT_THROW(BinaryPropertyList::read(binaryPropertyList({{0x61, 0x00, 0x00}})), PropertyListError) << "U+0000";
    // A key that is no string would stop the library on an assertion.
    const Bytes integerKey = {0xD1, 0, 0, 0, 1, 0, 0, 0, 2};
    EXPECT_THROW(BinaryPropertyList::read(binaryPropertyList({integerKey, {0x10, 0x05}, {0x51, 'a'}})),
                 PropertyListError);
    EXPECT_NO_THROW(BinaryPropertyList::read(binaryPropertyList({integerKey, {0x51, 'k'}, {0x51, 'a'}})));
    EXPECT_NO_THROW(BinaryPropertyList::read(binaryPropertyList({{0x52, 'a', 'b'}})));
    EXPECT_NO_THROW(BinaryPropertyList::read(binaryPropertyList({{0x61, 0x4E, 0x2D}})));
}

TEST(CorruptedInput, PDFPreviewSurvivesDamagedDocuments) {
    const Bytes pdf = testing::onePagePDF(100, 50, 90, "1 0 0 rg 0 0 10 10 re f /Half gs 0 0 1 rg 20 0 10 10 re f");
    feedCorruptedVersions(pdf, 2000, [](const Bytes& bytes) {
        const auto png = ClipboardPasteboardSnapshot::renderPDFPreview(bytes, 64);
        if (png) {
            EXPECT_FALSE(png->empty());
        }
    });
}

} // namespace
} // namespace tavrilune
