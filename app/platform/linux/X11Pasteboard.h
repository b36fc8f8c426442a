#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/platform/linux/XcbSupport.h"
#include "core/clipboard/Pasteboard.h"

namespace tavrilune {

// How long reads of the X11 clipboard may wait for its owner.
struct X11PasteboardTimeouts {
    // How long an owner may stay silent within one transfer.
    double inactivitySeconds = 0.5;
    // How long all reads of one clipboard content may take together.
    double passDeadlineSeconds = 1.5;
};

// The CLIPBOARD selection as the clipboard engine's pasteboard. It holds one item.
//
// The change count counts XFixes selection events (owner set, owner window destroyed,
// owner client gone) on a connection of its own; reading it costs one round trip, after
// which every change the server made before is counted, this program's own writes
// included.
//
// Reads convert the selection on that connection (TARGETS, then the target; INCR for
// large data), without the Qt event loop: each read gives up after an owner has been
// silent for the inactivity timeout, all reads of one clipboard content share one
// deadline, and no read goes on past the byte budget plus one byte, so that an item over
// the budget is reported as too large rather than cut to fit. A read that gives up is
// absent data. Results are kept until the change count moves. While this program owns
// the clipboard, reads answer from its own data.
//
// Writes go through QClipboard, which answers other programs from the Qt event loop.
// Main thread only; needs the running QGuiApplication on xcb for writes.
class X11Pasteboard final : public Pasteboard {
public:
    using Timeouts = X11PasteboardTimeouts;

    // `byteBudget` answers the largest item the history would take.
    explicit X11Pasteboard(std::function<std::int64_t()> byteBudget, Timeouts timeouts = {});
    ~X11Pasteboard() override;
    X11Pasteboard(const X11Pasteboard&) = delete;
    X11Pasteboard& operator=(const X11Pasteboard&) = delete;

    // False without a display or without XFixes; the change count then never moves.
    bool isConnected() const { return connection_ != nullptr && xfixesFirstEvent_ != 0; }

    std::int64_t changeCount() override;
    std::vector<std::string> types() override;
    std::optional<std::string> availableType(std::span<const std::string_view> types) override;
    std::size_t itemCount() override;
    std::vector<std::string> itemTypes(std::size_t item) override;
    std::optional<PasteboardBytes> itemData(std::size_t item, std::string_view type) override;
    std::optional<PasteboardBytes> data(std::string_view type) override;
    std::optional<std::string> string(std::string_view type) override;
    // The file:// entries of text/uri-list, percent-decoded; nothing without any.
    std::optional<std::vector<std::string>> fileURLPaths() override;
    void clearContents() override;
    // The items' representations become one X11 item; the first of a type wins.
    bool writeItems(const std::vector<PasteboardItem>& items) override;
    // text/uri-list, x-special/gnome-copied-files and the paths as plain text.
    bool writeFileURLs(const std::vector<std::string>& paths) override;
    // The picture as Qt's image, which Qt offers as every image format it can write.
    bool writeImage(const PasteboardImage& image) override;

    // How many reads came in increments (INCR) so far.
    std::uint64_t incrementalTransferCount() const { return incrementalTransfers_; }

    // The file:// entries of a text/uri-list, percent-decoded, "#" lines skipped.
    static std::vector<std::string> filePathsFromURIList(std::string_view uriList);
    // "file://" + the path, every byte outside the unreserved set and "/" percent-encoded.
    static std::string fileURI(std::string_view path);

private:
    using Clock = std::chrono::steady_clock;

    // What has been read of one clipboard content (one change count).
    struct Content {
        std::int64_t changeCount = -1;
        std::optional<std::vector<std::string>> targets;
        std::unordered_map<std::string, xcb_atom_t> targetAtoms;
        std::map<std::string, std::optional<PasteboardBytes>, std::less<>> data;
        std::optional<Clock::time_point> deadline;
    };

    void handleEvent(const xcb_generic_event_t& event);
    void pollEvents();
    Content& content();
    bool ownedByThisProgram() const;
    bool confirmOwnership();
    const std::vector<std::string>& targets();
    std::optional<PasteboardBytes> convert(xcb_atom_t target, std::size_t cap);
    std::optional<PasteboardBytes> receiveIncrements(xcb_atom_t property, std::size_t cap, Content& content);
    using EventTest = std::function<bool(const xcb_generic_event_t&)>;
    XcbSupport::Pointer<xcb_generic_event_t> waitForEvent(const EventTest& matches, Clock::time_point until);
    Clock::time_point readUntil(Content& content) const;
    std::size_t byteCap() const;

    std::function<std::int64_t()> byteBudget_;
    Timeouts timeouts_;
    XcbSupport::Connection connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t requestor_ = XCB_NONE;
    std::uint8_t xfixesFirstEvent_ = 0;
    xcb_atom_t clipboardAtom_ = XCB_NONE;
    xcb_atom_t targetsAtom_ = XCB_NONE;
    xcb_atom_t incrAtom_ = XCB_NONE;
    std::vector<xcb_atom_t> propertyAtoms_;
    std::size_t nextProperty_ = 0;
    std::unordered_map<xcb_atom_t, std::string> atomNames_;

    // The Qt connection's window ids: the clipboard is ours when its owner is one.
    std::uint32_t qtResourceBase_ = 0;
    std::uint32_t qtResourceMask_ = 0;

    std::int64_t changeCount_ = 0;
    xcb_window_t owner_ = XCB_NONE;
    Content content_;
    std::uint64_t incrementalTransfers_ = 0;
};

} // namespace tavrilune
