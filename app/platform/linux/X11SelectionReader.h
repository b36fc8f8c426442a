#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/platform/linux/XcbSupport.h"
#include "core/clipboard/Pasteboard.h"

namespace tavrilune {

// How long reads of the X11 clipboard may wait for its owner.
struct X11PasteboardTimeouts {
    // How long an owner may stay silent within one transfer.
    double inactivitySeconds = 0.5;
    // How long all reads of one clipboard content may take together. The time an
    // incremental transfer spends receiving pieces does not count: a large picture from a
    // busy owner arrives however long it takes, as long as the pieces keep coming.
    double passDeadlineSeconds = 1.5;
};

// Reads another program's CLIPBOARD selection on a thread and a connection of its own,
// so that an owner that answers slowly, or never, holds up nobody but this thread.
//
// Each request names the content it is for by a generation (the caller's change count)
// and is answered exactly once, through takeResults(); `resultsReady` is called on the
// reader's thread after each answer. A request for an older generation than the newest
// asked for is answered at once with nothing: its content is gone. Each read gives up after the owner has been
// silent for the inactivity timeout, all reads of one generation share one deadline (an
// incremental transfer under way is bounded by the owner's silence alone, and given up
// when a newer content is asked for), and no read goes on past its cap, so that an item over the budget is reported as
// too large rather than cut to fit. A transfer given up or cut at its cap keeps nothing of what it read but the capped
// bytes it answers with.
class X11SelectionReader {
public:
    using Timeouts = X11PasteboardTimeouts;

    // Why a read came back without data although the owner offered it.
    enum class Failure {
        none,
        // The owner did not answer the request before its deadline.
        noAnswer,
        // An incremental transfer stopped part-way.
        stalled,
    };

    struct Result {
        std::int64_t generation = 0;
        // The target asked for; none for the list of targets.
        std::optional<std::string> target;
        // The names of the targets, in the owner's order, first of each name kept.
        std::vector<std::string> targets;
        std::optional<PasteboardBytes> bytes;
        Failure failure = Failure::none;
    };

    // Atom names kept between contents: owners offer the same few dozen again and again;
    // one that offers thousands must not leave them all behind.
    static constexpr std::size_t atomNameCacheLimit = 1024;

    X11SelectionReader(Timeouts timeouts, std::function<void()> resultsReady);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    bool isConnected() const { return connection_ != nullptr; }

    // Asks for the targets (no `target`) or one target's bytes, at most `cap` of them.
    void request(std::int64_t generation, std::optional<std::string> target, std::size_t cap);
    std::vector<Result> takeResults();

    std::uint64_t incrementalTransferCount() const { return incrementalTransfers_.load(); }
    // How many atom names are kept now.
    std::size_t atomNameCount();

private:
    using Clock = std::chrono::steady_clock;

    struct Request {
        std::int64_t generation = 0;
        std::optional<std::string> target;
        std::size_t cap = 0;
    };
    // What the thread knows of one generation.
    struct Generation {
        std::int64_t number = -1;
        std::optional<Clock::time_point> deadline;
        bool targetsRead = false;
        std::vector<std::string> targetNames;
        std::unordered_map<std::string, xcb_atom_t> targetAtoms;
    };

    void run();
    Result answer(const Request& request);
    void readTargets(Result& result);
    std::optional<PasteboardBytes> convert(xcb_atom_t target, std::size_t cap, Failure& failure);
    std::optional<PasteboardBytes> receiveIncrements(xcb_atom_t property, std::size_t cap, std::size_t expected,
                                                     Failure& failure);
    using EventTest = std::function<bool(const xcb_generic_event_t&)>;
    XcbSupport::Pointer<xcb_generic_event_t> waitForEvent(const EventTest& matches, Clock::time_point until);
    Clock::time_point readUntil();
    Clock::time_point ownerSilentAt() const;
    bool superseded();
    bool stopping() const { return stopping_.load(); }

    Timeouts timeouts_;
    std::function<void()> resultsReady_;
    XcbSupport::Connection connection_;
    xcb_window_t requestor_ = XCB_NONE;
    xcb_atom_t clipboardAtom_ = XCB_NONE;
    xcb_atom_t targetsAtom_ = XCB_NONE;
    xcb_atom_t incrAtom_ = XCB_NONE;
    std::vector<xcb_atom_t> propertyAtoms_;
    std::size_t nextProperty_ = 0;
    Generation generation_;
    std::unordered_map<xcb_atom_t, std::string> atomNames_;
    std::atomic<std::uint64_t> incrementalTransfers_ = 0;

    // Wakes the thread out of its wait on the connection when it is to stop.
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> stopping_ = false;

    std::mutex mutex_;
    std::condition_variable requested_;
    std::deque<Request> requests_;
    std::int64_t newestGeneration_ = -1;
    std::vector<Result> results_;
    std::size_t atomNameCount_ = 0;

    std::thread thread_;
};

} // namespace tavrilune
