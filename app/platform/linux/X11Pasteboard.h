#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/platform/linux/X11SelectionReader.h"
#include "app/platform/linux/XcbSupport.h"
#include "core/clipboard/Pasteboard.h"

namespace tavrilune {

// The CLIPBOARD selection as the clipboard engine's pasteboard. It holds one item.
//
// The change count counts XFixes selection events (owner set, owner window destroyed,
// owner client gone) on a connection of its own; reading it costs one round trip to the
// server, after which every change the server made before is counted, this program's own
// writes included.
//
// Another program's data is read by an X11SelectionReader on its own thread: a read that
// has no answer yet asks the reader and throws PasteboardReadPending, and the handler of
// setReadsFinishedHandler is called each time one of the reader's reads ends. A
// read that gives up is absent data, and givenUpRead() says why. Answers are kept until
// the change count moves. While this program owns the clipboard, reads answer from its
// own data.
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

    void setReadsFinishedHandler(std::function<void()> handler) override;
    std::optional<std::string> givenUpRead() override;

    // The clipboard's text for pasting into this program's own fields: at once while
    // this program owns the clipboard or the text has been read, otherwise once the
    // reader has it (on the main thread, from a later turn of the event loop). Nothing
    // when the clipboard holds no text or its owner does not answer.
    void readText(std::function<void(std::optional<std::string>)> completion);
    // Whether the clipboard's owner is another program; its data is then read off the
    // main thread, never through QClipboard.
    bool isOwnedByAnotherProgram();

    // Whether a read of the current content is still waiting for the reader.
    bool hasReadsUnderway();

    // How many reads came in increments (INCR) so far.
    std::uint64_t incrementalTransferCount() const { return reader_ ? reader_->incrementalTransferCount() : 0; }
    // How many atom names the reader keeps between contents.
    std::size_t cachedAtomNameCount() const { return reader_ ? reader_->atomNameCount() : 0; }

    // The file:// entries of a text/uri-list, percent-decoded, "#" lines skipped.
    static std::vector<std::string> filePathsFromURIList(std::string_view uriList);
    // "file://" + the path, every byte outside the unreserved set and "/" percent-encoded.
    static std::string fileURI(std::string_view path);

private:
    // What has been read of one clipboard content (one change count).
    struct Content {
        std::int64_t changeCount = -1;
        std::optional<std::vector<std::string>> targets;
        bool targetsRequested = false;
        std::map<std::string, std::optional<PasteboardBytes>, std::less<>> data;
        std::set<std::string, std::less<>> requested;
        // Requests sent to the reader and not answered yet.
        int underway = 0;
        std::optional<std::string> givenUp;
    };

    void handleEvent(const xcb_generic_event_t& event);
    void pollEvents();
    Content& content();
    bool ownedByThisProgram() const;
    bool confirmOwnership();
    const std::vector<std::string>& targets();
    // Takes the reader's answers for the current content into it; the others are dropped.
    void takeResults();
    void resultsArrived();
    void finishTextReads();
    std::size_t byteCap() const;

    std::function<std::int64_t()> byteBudget_;
    XcbSupport::Connection connection_;
    xcb_window_t watcher_ = XCB_NONE;
    std::uint8_t xfixesFirstEvent_ = 0;
    xcb_atom_t clipboardAtom_ = XCB_NONE;

    // The Qt connection's window ids: the clipboard is ours when its owner is one.
    std::uint32_t qtResourceBase_ = 0;
    std::uint32_t qtResourceMask_ = 0;

    std::int64_t changeCount_ = 0;
    xcb_window_t owner_ = XCB_NONE;
    Content content_;
    std::function<void()> readsFinished_;
    std::vector<std::function<void(std::optional<std::string>)>> textReads_;
    // Lets the reader's calls from its thread find out whether this object still exists.
    std::shared_ptr<X11Pasteboard*> lifetime_;
    std::unique_ptr<X11SelectionReader> reader_;
};

} // namespace tavrilune
