// What another program puts on the clipboard, turned into a record as the poll does it:
// a pasteboard of fuzzed items and types is snapshot when it needs one, and text, image
// (with its snapshot) and file payloads go through ClipboardRecordFactory. Each step
// answers or fails with its documented error; a snapshot stays within its budget and
// restores the kept items; a record keeps to the limits it was made under.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clipboard/BinaryPropertyList.h"
#include "core/clipboard/ClipboardPasteboardSnapshot.h"
#include "core/clipboard/ClipboardRecordFactory.h"
#include "core/clipboard/PasteboardTypes.h"
#include "core/clipboard/URLDetector.h"
#include "core/clipboard/fake/FakePasteboard.h"
#include "core/support/Text.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::isDocumented;
using tavrilune::fuzz::require;

namespace {

// Types the rules treat specially, and room for any other name.
constexpr std::array<std::string_view, 14> kTypes = {"public.png",
                                                     "image/png",
                                                     "image/jpeg",
                                                     "image/tiff",
                                                     "UTF8_STRING",
                                                     "text/plain",
                                                     "text/uri-list",
                                                     "text/html",
                                                     "image/bmp",
                                                     "PIXMAP",
                                                     "com.adobe.pdf",
                                                     "x-kde-passwordManagerHint",
                                                     "application/x-private",
                                                     "TARGETS"};

std::string typeName(FuzzInput& input) {
    const std::uint8_t choice = input.byte();
    return choice < kTypes.size() ? std::string(kTypes[choice]) : input.text();
}

FakePasteboard::Item item(FuzzInput& input) {
    FakePasteboard::Item item;
    const int count = input.byte() % 5;
    for (int i = 0; i < count; ++i) {
        FakePasteboard::Representation representation{typeName(input), std::nullopt};
        if (input.byte() % 8 != 0) {
            representation.data = input.sizedBytes();
        }
        item.representations.push_back(std::move(representation));
    }
    return item;
}

ClipboardHistoryLimits limits(FuzzInput& input) {
    ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
    limits.maximumTextItemBytes = input.integerInRange(0, 4096);
    limits.maximumImageBytes = input.integerInRange(0, 1 << 20);
    limits.maximumImagePixels = input.integerInRange(0, std::int64_t{1} << 40);
    return limits;
}

std::optional<ClipboardRecord> makeRecord(const ClipboardPayload& payload, const ClipboardHistoryLimits& limits) {
    SequentialUuidSource ids;
    try {
        return ClipboardRecordFactory::record(payload, Date::fromSecondsSince1970(1'700'000'000), limits, ids);
    } catch (...) {
        isDocumented<ClipboardRecordFactoryError>(std::current_exception());
        return std::nullopt;
    }
}

void captureText(const std::string& text, const ClipboardHistoryLimits& limits) {
    const auto record = makeRecord(ClipboardPayload::text(text), limits);
    if (!record) {
        return;
    }
    require(record->text && *record->text == Text::trimmed(text), "a text record keeps the trimmed text");
    require(static_cast<std::int64_t>(record->text->size()) <= limits.maximumTextItemBytes,
            "a text record keeps to the text budget");
    require(Text::graphemeCount(record->preview) <= ClipboardRecordFactory::previewCharacterCount,
            "a preview keeps to its length");
    require(record->urlString == URLDetector::firstURLString(*record->text),
            "a record is a link when its text has one");
    require(record->kind == (record->urlString ? ClipboardKind::link : ClipboardKind::text),
            "the kind follows the link");
}

void captureImage(FakePasteboard& pasteboard, const ClipboardHistoryLimits& limits) {
    for (const PasteboardTypes::ImageType& candidate : PasteboardTypes::imageTypes()) {
        std::optional<PasteboardBytes> data = pasteboard.data(candidate.type);
        if (!data || data->empty() || static_cast<std::int64_t>(data->size()) > limits.maximumImageBytes) {
            continue;
        }
        std::optional<PasteboardBytes> snapshot;
        if (ClipboardPasteboardSnapshot::needsSnapshot(pasteboard)) {
            const std::int64_t budget = limits.maximumImageBytes - static_cast<std::int64_t>(data->size());
            try {
                snapshot = ClipboardPasteboardSnapshot::capture(pasteboard, data, std::string(candidate.type), budget);
            } catch (...) {
                isDocumented<ClipboardRecordFactoryError, ClipboardPasteboardSnapshotError, PropertyListError>(
                    std::current_exception());
                return;
            }
            require(static_cast<std::int64_t>(snapshot->size()) <= budget, "a snapshot keeps to its budget");
            require(!ClipboardPasteboardSnapshot::restoredItems(*snapshot, data).empty(),
                    "a snapshot taken restores its items");
        }
        const auto record =
            makeRecord(ClipboardPayload::image(*data, std::string(candidate.fileExtension), snapshot), limits);
        if (record) {
            require(record->kind == ClipboardKind::image && record->contentHash.ends_with(candidate.fileExtension),
                    "an image record names its format in its hash");
        }
        return;
    }
}

void captureFiles(const std::vector<std::string>& paths, const ClipboardHistoryLimits& limits) {
    const auto record = makeRecord(ClipboardPayload::files(paths), limits);
    if (!record) {
        return;
    }
    require(record->kind == ClipboardKind::file && record->text && record->text->starts_with('/'),
            "a file record lists absolute paths");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const ClipboardHistoryLimits recordLimits = limits(input);
    FakePasteboard pasteboard;
    std::vector<FakePasteboard::Item> items;
    for (int count = input.byte() % 4, i = 0; i < count; ++i) {
        items.push_back(item(input));
    }
    pasteboard.setItems(std::move(items));
    std::vector<std::string> paths;
    for (int count = input.byte() % 4, i = 0; i < count; ++i) {
        paths.push_back(input.text());
    }

    ClipboardPasteboardSnapshot::shouldCapturePDFArtwork(pasteboard);
    captureImage(pasteboard, recordLimits);
    for (std::string_view textType : PasteboardTypes::textTypes()) {
        if (const std::optional<std::string> text = pasteboard.string(textType)) {
            captureText(*text, recordLimits);
            break;
        }
    }
    // The poll hands over only text that is UTF-8.
    if (const std::string text = input.restText(); Text::isValidUtf8(text)) {
        captureText(text, recordLimits);
    }
    captureFiles(paths, recordLimits);
    return 0;
}
