#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrilune {

using PasteboardBytes = std::vector<std::uint8_t>;

// A new item to be written to the pasteboard: its representations in the order they
// were set.
class PasteboardItem {
public:
    struct Representation {
        std::string type;
        PasteboardBytes data;
        friend bool operator==(const Representation&, const Representation&) = default;
    };

    // False, leaving the item unchanged, for an empty type name (no pasteboard can
    // offer it) or a type the item already holds (an owner answers each type once).
    bool setData(std::string type, PasteboardBytes data);
    bool setString(std::string type, std::string_view text);

    const std::vector<Representation>& representations() const { return representations_; }

    friend bool operator==(const PasteboardItem&, const PasteboardItem&) = default;

private:
    std::vector<Representation> representations_;
};

// A picture handed to the pasteboard as it is, for the platform to offer in whatever
// formats it can make of it: 8-bit RGBA pixels, straight alpha, rows top to bottom
// without padding.
struct PasteboardImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PasteboardBytes rgba;

    friend bool operator==(const PasteboardImage&, const PasteboardImage&) = default;
};

// Thrown by a read of the pasteboard whose answer is still on its way: a pasteboard that
// reads another program's data off the main thread asks for it and returns at once. Once
// the answer is in, the handler given to setReadsFinishedHandler is called and the same
// read answers from what was read. Not a std::exception, so that only a caller that
// expects it catches it.
struct PasteboardReadPending {};

// The system clipboard as the clipboard engine uses it. Type names are the
// pasteboard's own spellings (see PasteboardTypes.h). Items are addressed by their
// position; a position past the current items reads as nothing. Reads are not const:
// they may talk to another process. Main thread only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Moves with every write by any program, this one included.
    virtual std::int64_t changeCount() = 0;

    // The pasteboard's own list of types, in order.
    virtual std::vector<std::string> types() = 0;
    // The first of `types` that the pasteboard offers.
    virtual std::optional<std::string> availableType(std::span<const std::string_view> types) = 0;

    virtual std::size_t itemCount() = 0;
    // An item's types in the order its owner offered them.
    virtual std::vector<std::string> itemTypes(std::size_t item) = 0;
    virtual std::optional<PasteboardBytes> itemData(std::size_t item, std::string_view type) = 0;

    // The pasteboard's own bytes or text for a type.
    virtual std::optional<PasteboardBytes> data(std::string_view type) = 0;
    virtual std::optional<std::string> string(std::string_view type) = 0;

    // The absolute paths of the file URLs on the pasteboard, in order; nothing when it
    // holds no file URL.
    virtual std::optional<std::vector<std::string>> fileURLPaths() = 0;

    // Empties the pasteboard; counts as a write.
    virtual void clearContents() = 0;
    // Each writes its objects in one call and answers whether the pasteboard took them.
    virtual bool writeItems(const std::vector<PasteboardItem>& items) = 0;
    virtual bool writeFileURLs(const std::vector<std::string>& paths) = 0;
    virtual bool writeImage(const PasteboardImage& image) = 0;

    // Called on the main thread when reads that threw PasteboardReadPending have their
    // answers. Pasteboards that answer at once never call it.
    virtual void setReadsFinishedHandler(std::function<void()> handler) { (void)handler; }
    // Why a read of the current content came back empty although the owner offered the
    // type: "noAnswer" (the owner did not answer in time) or "stalled" (a transfer in
    // pieces stopped part-way); nothing when every read was answered.
    virtual std::optional<std::string> givenUpRead() { return std::nullopt; }
};

} // namespace tavrilune
