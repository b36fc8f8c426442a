#include "core/clipboard/ClipboardPasteboardSnapshot.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/clipboard/BinaryPropertyList.h"
#include "core/clipboard/ClipboardRecordFactory.h"
#include "core/clipboard/PasteboardTypes.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

using Snapshot = ClipboardPasteboardSnapshot;

// Keys in byte order, so the written dictionaries never depend on insertion order.
constexpr const char* kItemsKey = "items";
constexpr const char* kDataKey = "data";
constexpr const char* kTypeKey = "type";
constexpr const char* kUsesPreviewKey = "usesPreview";

PropertyListError decodingError(const std::string& reason) {
    return PropertyListError(PropertyListError::Case::decoding, reason);
}

PropertyListNode encodedRepresentation(const Snapshot::Representation& representation) {
    if (!Text::isValidUtf8(representation.type) || representation.type.find('\0') != std::string::npos) {
        throw PropertyListError(PropertyListError::Case::encoding, "a type name is not valid text");
    }
    PropertyListNode dictionary(plist_new_dict());
    const char* data = representation.data.empty() ? "" : reinterpret_cast<const char*>(representation.data.data());
    plist_dict_set_item(dictionary.get(), kDataKey, plist_new_data(data, representation.data.size()));
    plist_dict_set_item(dictionary.get(), kTypeKey, plist_new_string(representation.type.c_str()));
    // Absent and false mean the same, so only true is written.
    if (representation.usesPreview.value_or(false)) {
        plist_dict_set_item(dictionary.get(), kUsesPreviewKey, plist_new_bool(1));
    }
    return dictionary;
}

plist_t requiredMember(plist_t dictionary, const char* key, plist_type type) {
    plist_t member = plist_dict_get_item(dictionary, key);
    if (member == nullptr) {
        throw decodingError(fmt::format("missing key \"{}\"", key));
    }
    if (plist_get_node_type(member) != type) {
        throw decodingError(fmt::format("wrong type for key \"{}\"", key));
    }
    return member;
}

Snapshot::Representation decodedRepresentation(plist_t node) {
    if (plist_get_node_type(node) != PLIST_DICT) {
        throw decodingError("a representation is not a dictionary");
    }
    Snapshot::Representation representation;
    std::uint64_t length = 0;
    const char* type = plist_get_string_ptr(requiredMember(node, kTypeKey, PLIST_STRING), &length);
    representation.type.assign(type, length);
    length = 0;
    const char* data = plist_get_data_ptr(requiredMember(node, kDataKey, PLIST_DATA), &length);
    if (length > 0) {
        representation.data.assign(reinterpret_cast<const std::uint8_t*>(data),
                                   reinterpret_cast<const std::uint8_t*>(data) + length);
    }
    if (plist_t usesPreview = plist_dict_get_item(node, kUsesPreviewKey)) {
        if (plist_get_node_type(usesPreview) != PLIST_BOOLEAN) {
            throw decodingError("wrong type for key \"usesPreview\"");
        }
        std::uint8_t value = 0;
        plist_get_bool_val(usesPreview, &value);
        representation.usesPreview = value != 0;
    }
    return representation;
}

bool isKeptType(std::string_view type, std::optional<std::string_view> previewType) {
    return !PasteboardTypes::isEphemeral(type) && !PasteboardTypes::isConvertedImage(type, previewType);
}

// An owner answers each type once, and no pasteboard can offer a type without a name: a
// type listed twice is kept once and a nameless one not at all, so that every snapshot
// taken can be put back.
std::vector<std::string> keptTypes(Pasteboard& pasteboard, std::size_t item,
                                   std::optional<std::string_view> previewType) {
    std::vector<std::string> types;
    for (std::string& type : pasteboard.itemTypes(item)) {
        if (!type.empty() && isKeptType(type, previewType) &&
            std::find(types.begin(), types.end(), type) == types.end()) {
            types.push_back(std::move(type));
        }
    }
    return types;
}

bool hasNonBlankText(Pasteboard& pasteboard) {
    const std::size_t count = pasteboard.itemCount();
    for (std::size_t item = 0; item < count; ++item) {
        const std::vector<std::string> types = pasteboard.itemTypes(item);
        for (std::string_view textType : PasteboardTypes::textTypes()) {
            if (std::find(types.begin(), types.end(), textType) == types.end()) {
                continue;
            }
            const std::optional<std::string> text = pasteboard.string(textType);
            return text && !Text::trimmed(*text).empty();
        }
    }
    return false;
}

} // namespace

ClipboardPasteboardSnapshotError::ClipboardPasteboardSnapshotError(Case errorCase, std::string type)
    : std::runtime_error(errorCase == Case::unreadableRepresentation
                             ? fmt::format("unreadableRepresentation(type: \"{}\")", type)
                         : errorCase == Case::unreadableNativeData ? std::string("unreadableNativeData")
                                                                   : std::string("missingPreview")),
      case_(errorCase),
      type_(std::move(type)) {}

ClipboardPasteboardSnapshotError ClipboardPasteboardSnapshotError::unreadableRepresentation(std::string type) {
    return ClipboardPasteboardSnapshotError(Case::unreadableRepresentation, std::move(type));
}

PasteboardBytes ClipboardPasteboardSnapshot::encoded() const {
    PropertyListNode itemsNode(plist_new_array());
    for (const auto& item : items) {
        PropertyListNode itemNode(plist_new_array());
        for (const Representation& representation : item) {
            plist_array_append_item(itemNode.get(), encodedRepresentation(representation).release());
        }
        plist_array_append_item(itemsNode.get(), itemNode.release());
    }
    PropertyListNode root(plist_new_dict());
    plist_dict_set_item(root.get(), kItemsKey, itemsNode.release());
    return BinaryPropertyList::write(root.get());
}

ClipboardPasteboardSnapshot ClipboardPasteboardSnapshot::decoded(std::span<const std::uint8_t> bytes) {
    const PropertyListNode root = BinaryPropertyList::read(bytes);
    if (plist_get_node_type(root.get()) != PLIST_DICT) {
        throw decodingError("the root is not a dictionary");
    }
    plist_t itemsNode = requiredMember(root.get(), kItemsKey, PLIST_ARRAY);
    ClipboardPasteboardSnapshot snapshot;
    const std::uint32_t itemCount = plist_array_get_size(itemsNode);
    for (std::uint32_t i = 0; i < itemCount; ++i) {
        plist_t itemNode = plist_array_get_item(itemsNode, i);
        if (plist_get_node_type(itemNode) != PLIST_ARRAY) {
            throw decodingError("an item is not an array");
        }
        std::vector<Representation> item;
        const std::uint32_t representationCount = plist_array_get_size(itemNode);
        for (std::uint32_t j = 0; j < representationCount; ++j) {
            item.push_back(decodedRepresentation(plist_array_get_item(itemNode, j)));
        }
        snapshot.items.push_back(std::move(item));
    }
    return snapshot;
}

bool ClipboardPasteboardSnapshot::needsSnapshot(Pasteboard& pasteboard) {
    std::size_t meaningfulItems = 0;
    bool hasPrivateType = false;
    const std::size_t count = pasteboard.itemCount();
    for (std::size_t item = 0; item < count; ++item) {
        const std::vector<std::string> types = keptTypes(pasteboard, item, std::nullopt);
        if (types.empty()) {
            continue;
        }
        ++meaningfulItems;
        hasPrivateType = std::any_of(types.begin(), types.end(),
                                     [](const std::string& type) { return !PasteboardTypes::isCommodity(type); });
    }
    return meaningfulItems > 1 || (meaningfulItems == 1 && hasPrivateType);
}

bool ClipboardPasteboardSnapshot::shouldCapturePDFArtwork(Pasteboard& pasteboard) {
    std::vector<std::vector<std::string>> itemTypes;
    const std::size_t count = pasteboard.itemCount();
    for (std::size_t item = 0; item < count; ++item) {
        itemTypes.push_back(pasteboard.itemTypes(item));
    }
    const auto anyItemOffers = [&](auto predicate) {
        return std::any_of(itemTypes.begin(), itemTypes.end(), [&](const std::vector<std::string>& types) {
            return std::any_of(types.begin(), types.end(), predicate);
        });
    };
    if (!anyItemOffers([](const std::string& type) { return PasteboardTypes::isPDF(type); })) {
        return false;
    }
    if (!hasNonBlankText(pasteboard)) {
        return true;
    }
    // A type of none of the known kinds is taken for the source program's own artwork
    // format, which the PDF renders.
    return anyItemOffers([](const std::string& type) {
        return isKeptType(type, std::nullopt) && !PasteboardTypes::isCommodity(type) && !PasteboardTypes::isPDF(type) &&
               !PasteboardTypes::isRTF(type);
    });
}

PasteboardBytes ClipboardPasteboardSnapshot::capture(Pasteboard& pasteboard,
                                                     const std::optional<PasteboardBytes>& preview,
                                                     const std::optional<std::string>& previewType,
                                                     std::int64_t maximumBytes) {
    const std::int64_t startCount = pasteboard.changeCount();
    const std::optional<std::string_view> previewTypeView =
        previewType ? std::optional<std::string_view>(*previewType) : std::nullopt;
    ClipboardPasteboardSnapshot snapshot;
    std::int64_t total = 0;
    const std::size_t count = pasteboard.itemCount();
    for (std::size_t item = 0; item < count; ++item) {
        const std::vector<std::string> types = keptTypes(pasteboard, item, previewTypeView);
        if (types.empty()) {
            continue;
        }
        std::vector<Representation> representations;
        for (const std::string& type : types) {
            std::optional<PasteboardBytes> data = pasteboard.itemData(item, type);
            if (!data) {
                if (PasteboardTypes::isCommodity(type)) {
                    continue;
                }
                throw ClipboardPasteboardSnapshotError::unreadableRepresentation(type);
            }
            if (preview && previewType && type == *previewType && *data == *preview) {
                representations.push_back({type, {}, true});
                continue;
            }
            if (__builtin_add_overflow(total, static_cast<std::int64_t>(data->size()), &total) ||
                total > maximumBytes) {
                throw ClipboardRecordFactoryError::imageTooLarge(maximumBytes);
            }
            representations.push_back({type, std::move(*data), std::nullopt});
        }
        if (representations.empty()) {
            throw ClipboardPasteboardSnapshotError::unreadableNativeData();
        }
        snapshot.items.push_back(std::move(representations));
    }
    if (snapshot.items.empty() || pasteboard.changeCount() != startCount) {
        throw ClipboardPasteboardSnapshotError::unreadableNativeData();
    }
    PasteboardBytes bytes = snapshot.encoded();
    if (maximumBytes < 0 || bytes.size() > static_cast<std::uint64_t>(maximumBytes)) {
        throw ClipboardRecordFactoryError::imageTooLarge(maximumBytes);
    }
    return bytes;
}

std::vector<PasteboardItem> ClipboardPasteboardSnapshot::restoredItems(std::span<const std::uint8_t> bytes,
                                                                       const std::optional<PasteboardBytes>& preview) {
    const ClipboardPasteboardSnapshot snapshot = decoded(bytes);
    if (snapshot.items.empty()) {
        throw CorruptSnapshotFileError("no items");
    }
    std::vector<PasteboardItem> restored;
    for (const auto& item : snapshot.items) {
        std::vector<const Representation*> kept;
        for (const Representation& representation : item) {
            if (!PasteboardTypes::isEphemeral(representation.type)) {
                kept.push_back(&representation);
            }
        }
        if (kept.empty()) {
            continue;
        }
        PasteboardItem newItem;
        for (const Representation* representation : kept) {
            const bool usesPreview = representation->usesPreview.value_or(false);
            if (usesPreview && !preview) {
                throw ClipboardPasteboardSnapshotError::missingPreview();
            }
            if (!newItem.setData(representation->type, usesPreview ? *preview : representation->data)) {
                throw CorruptSnapshotFileError(fmt::format("the type \"{}\" cannot be set", representation->type));
            }
        }
        restored.push_back(std::move(newItem));
    }
    if (restored.empty()) {
        throw CorruptSnapshotFileError("no item could be rebuilt");
    }
    return restored;
}

bool ClipboardPasteboardSnapshot::restore(std::span<const std::uint8_t> bytes,
                                          const std::optional<PasteboardBytes>& preview, Pasteboard& pasteboard) {
    const std::vector<PasteboardItem> items = restoredItems(bytes, preview);
    pasteboard.clearContents();
    return pasteboard.writeItems(items);
}

} // namespace tavrilune
