#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/clipboard/Pasteboard.h"

namespace tavrilune {

// Why a snapshot could not be taken or put back. Carries no user-facing text; what()
// is the case's textual form for diagnostics.
class ClipboardPasteboardSnapshotError : public std::runtime_error {
public:
    enum class Case { unreadableRepresentation, unreadableNativeData, missingPreview };

    // A kept type that is not a commodity type delivered no bytes.
    static ClipboardPasteboardSnapshotError unreadableRepresentation(std::string type);
    static ClipboardPasteboardSnapshotError unreadableNativeData() {
        return ClipboardPasteboardSnapshotError(Case::unreadableNativeData, {});
    }
    static ClipboardPasteboardSnapshotError missingPreview() {
        return ClipboardPasteboardSnapshotError(Case::missingPreview, {});
    }

    Case errorCase() const { return case_; }
    // The type named by unreadableRepresentation; empty otherwise.
    const std::string& type() const { return type_; }

    friend bool operator==(const ClipboardPasteboardSnapshotError& a, const ClipboardPasteboardSnapshotError& b) {
        return a.case_ == b.case_ && a.type_ == b.type_;
    }

private:
    ClipboardPasteboardSnapshotError(Case errorCase, std::string type);

    Case case_;
    std::string type_;
};

// A snapshot file that decodes but holds nothing that can be put back on the
// pasteboard.
class CorruptSnapshotFileError : public std::runtime_error {
public:
    explicit CorruptSnapshotFileError(const std::string& reason)
        : std::runtime_error("corrupt pasteboard snapshot: " + reason) {}
};

// A faithful copy of the whole pasteboard kept beside an image record, so that pasting
// the image gives the target everything the source program once offered. It lives only
// as bytes: a binary property list {"items": [[{"data", "type", "usesPreview"?}]]}.
struct ClipboardPasteboardSnapshot {
    struct Representation {
        // Spelled as the pasteboard spelled it.
        std::string type;
        // Empty when the preview stands in.
        PasteboardBytes data;
        // True: the bytes are the record's image file, supplied at restore. Never
        // written as false.
        std::optional<bool> usesPreview;

        friend bool operator==(const Representation&, const Representation&) = default;
    };

    // In pasteboard order; each item's representations in the order it offered them.
    std::vector<std::vector<Representation>> items;

    friend bool operator==(const ClipboardPasteboardSnapshot&, const ClipboardPasteboardSnapshot&) = default;

    // The binary property list. Equal snapshots give identical bytes, since the bytes
    // enter the content hash. Throws PropertyListError (encoding) for a type name that
    // is not valid UTF-8 or holds a zero byte.
    PasteboardBytes encoded() const;
    // Requires "items", "type" and "data"; ignores unknown keys. Throws
    // PropertyListError (decoding).
    static ClipboardPasteboardSnapshot decoded(std::span<const std::uint8_t> bytes);

    // Whether the pasteboard holds more than a single item of commodity types, i.e.
    // whether the image alone would lose something.
    static bool needsSnapshot(Pasteboard& pasteboard);

    // Whether a PDF on the pasteboard is the content itself (no text beside it, or
    // beside a program's own format) rather than a rendering accompanying text.
    static bool shouldCapturePDFArtwork(Pasteboard& pasteboard);

    // Page 1 of the PDF as PNG bytes on a transparent background, its longer side
    // `maxPixelEdge` pixels but enlarged at most twice. Any failure gives nothing.
    static std::optional<PasteboardBytes> renderPDFPreview(std::span<const std::uint8_t> pdf, int maxPixelEdge);
    // The loader's reason when this build has no PDF module, and so no PDF a preview;
    // nothing when it has one. Loads the module on first use.
    static std::optional<std::string> pdfModuleMissing();

    // The snapshot file of the current pasteboard. A representation equal to `preview`
    // under `previewType` is stored as a reference to it. Throws
    // ClipboardRecordFactoryError::imageTooLarge with `maximumBytes` as soon as the
    // stored bytes or the file exceed it, ClipboardPasteboardSnapshotError, or
    // PropertyListError.
    static PasteboardBytes capture(Pasteboard& pasteboard, const std::optional<PasteboardBytes>& preview,
                                   const std::optional<std::string>& previewType, std::int64_t maximumBytes);

    // New pasteboard items rebuilt from a snapshot file. Throws PropertyListError,
    // CorruptSnapshotFileError or ClipboardPasteboardSnapshotError::missingPreview.
    static std::vector<PasteboardItem> restoredItems(std::span<const std::uint8_t> bytes,
                                                     const std::optional<PasteboardBytes>& preview);

    // Rebuilds the items, then clears the pasteboard and writes them in one call; a
    // snapshot that cannot be rebuilt throws and leaves the pasteboard untouched.
    // Answers whether the pasteboard took the items.
    static bool restore(std::span<const std::uint8_t> bytes, const std::optional<PasteboardBytes>& preview,
                        Pasteboard& pasteboard);
};

} // namespace tavrilune
