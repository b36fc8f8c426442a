#include "app/platform/linux/X11SelectionReader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "app/platform/linux/X11SelectionData.h"

namespace tavrilune {

namespace {

using XcbSupport::Pointer;

// Properties on the requestor window that transfers land in, used in turn: a transfer
// given up half-way may still be written to its property for a while.
constexpr int kPropertyCount = 16;
// A transfer at least this large leaves enough freed heap behind to hand back.
constexpr std::size_t kLargeTransferBytes = 1 << 20;

// Hands the pages of freed blocks back to the system. A large transfer grows its buffer
// step by step on this thread's heap; the steps it outgrew stay mapped otherwise, and a
// run of large copies would keep ratcheting the program's resident size up.
} // namespace

X11SelectionReader::X11SelectionReader(Timeouts timeouts, std::function<void()> resultsReady)
    : timeouts_(timeouts), resultsReady_(std::move(resultsReady)) {
    auto own = XcbSupport::OwnConnection::open();
    if (!own.connection) {
        return;
    }
    xcb_connection_t* c = own.connection.get();
    std::vector<std::string_view> names = {"CLIPBOARD", "TARGETS", "INCR"};
    std::vector<std::string> propertyNames;
    for (int i = 0; i < kPropertyCount; ++i) {
        propertyNames.push_back("TAVRILUNE_SELECTION_" + std::to_string(i));
    }
    names.insert(names.end(), propertyNames.begin(), propertyNames.end());
    const auto atoms = XcbSupport::internAtoms(c, names);
    clipboardAtom_ = atoms[0];
    targetsAtom_ = atoms[1];
    incrAtom_ = atoms[2];
    propertyAtoms_.assign(atoms.begin() + 3, atoms.end());

    requestor_ = xcb_generate_id(c);
    const std::uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, requestor_, own.root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    xcb_flush(c);

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    connection_ = std::move(own.connection);
    thread_ = std::thread([this] { run(); });
}

X11SelectionReader::~X11SelectionReader() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    requested_.notify_all();
    if (wakeWrite_ >= 0) {
        const char byte = 0;
        (void)!::write(wakeWrite_, &byte, 1);
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    for (int descriptor : {wakeRead_, wakeWrite_}) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
}

void X11SelectionReader::request(std::int64_t generation, std::optional<std::string> target, std::size_t cap) {
    if (!isConnected()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        newestGeneration_ = std::max(newestGeneration_, generation);
        requests_.push_back({generation, std::move(target), cap});
    }
    requested_.notify_one();
}

std::vector<X11SelectionReader::Result> X11SelectionReader::takeResults() {
    const std::lock_guard lock(mutex_);
    return std::exchange(results_, {});
}

std::size_t X11SelectionReader::atomNameCount() {
    const std::lock_guard lock(mutex_);
    return atomNameCount_;
}

void X11SelectionReader::run() {
    for (;;) {
        Request next;
        bool moot = false;
        {
            std::unique_lock lock(mutex_);
            requested_.wait(lock, [&] { return stopping() || !requests_.empty(); });
            if (stopping()) {
                return;
            }
            next = std::move(requests_.front());
            requests_.pop_front();
            moot = next.generation < newestGeneration_;
        }
        // A request for a content that is gone is answered at once with nothing: the
        // caller may wait for any answer to look at the newer content.
        Result result =
            moot ? Result{next.generation, std::move(next.target), {}, std::nullopt, Failure::none} : answer(next);
        const bool large = result.bytes && result.bytes->size() >= kLargeTransferBytes;
        {
            const std::lock_guard lock(mutex_);
            results_.push_back(std::move(result));
            atomNameCount_ = atomNames_.size();
        }
        if (large) {
            X11SelectionData::releaseFreedMemory();
        }
        if (resultsReady_) {
            resultsReady_();
        }
    }
}

X11SelectionReader::Result X11SelectionReader::answer(const Request& request) {
    if (generation_.number != request.generation) {
        generation_ = Generation{};
        generation_.number = request.generation;
    }
    Result result;
    result.generation = request.generation;
    result.target = request.target;
    if (!generation_.targetsRead) {
        readTargets(result);
    }
    if (!request.target) {
        result.targets = generation_.targetNames;
        return result;
    }
    const auto atom = generation_.targetAtoms.find(*request.target);
    if (atom != generation_.targetAtoms.end() && result.failure == Failure::none) {
        result.bytes = convert(atom->second, request.cap, result.failure);
    }
    return result;
}

void X11SelectionReader::readTargets(Result& result) {
    generation_.targetsRead = true;
    // A target list is a few hundred bytes; this is far beyond any real one.
    constexpr std::size_t kTargetsCap = 1 << 16;
    const auto bytes = convert(targetsAtom_, kTargetsCap, result.failure);
    const auto atoms = bytes ? X11SelectionData::targetAtoms(*bytes) : std::nullopt;
    if (!atoms) {
        return;
    }
    xcb_connection_t* c = connection_.get();
    if (atomNames_.size() + atoms->size() > atomNameCacheLimit) {
        atomNames_.clear();
    }
    // Unknown names in one round trip; they are kept while the cache has room.
    std::unordered_map<xcb_atom_t, std::string> fetched;
    std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> lookups;
    for (xcb_atom_t atom : *atoms) {
        if (atom != XCB_NONE && !atomNames_.contains(atom)) {
            lookups.emplace_back(atom, xcb_get_atom_name(c, atom));
        }
    }
    for (const auto& [atom, cookie] : lookups) {
        Pointer<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, cookie, nullptr));
        if (reply) {
            fetched[atom] = std::string(xcb_get_atom_name_name(reply.get()),
                                        static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
        }
    }
    for (xcb_atom_t atom : *atoms) {
        auto name = atomNames_.find(atom);
        const std::string* known = name != atomNames_.end() ? &name->second : nullptr;
        if (known == nullptr) {
            auto found = fetched.find(atom);
            known = found != fetched.end() ? &found->second : nullptr;
        }
        if (known != nullptr && generation_.targetAtoms.emplace(*known, atom).second) {
            generation_.targetNames.push_back(*known);
        }
    }
    if (atomNames_.size() + fetched.size() <= atomNameCacheLimit) {
        atomNames_.merge(fetched);
    }
}

X11SelectionReader::Clock::time_point X11SelectionReader::readUntil() {
    const auto now = Clock::now();
    if (!generation_.deadline) {
        generation_.deadline = now + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(timeouts_.passDeadlineSeconds));
    }
    return std::min(ownerSilentAt(), *generation_.deadline);
}

X11SelectionReader::Clock::time_point X11SelectionReader::ownerSilentAt() const {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeouts_.inactivitySeconds));
}

bool X11SelectionReader::superseded() {
    const std::lock_guard lock(mutex_);
    return newestGeneration_ > generation_.number;
}

std::optional<PasteboardBytes> X11SelectionReader::convert(xcb_atom_t target, std::size_t cap, Failure& failure) {
    if (generation_.deadline && Clock::now() >= *generation_.deadline) {
        failure = Failure::noAnswer;
        return std::nullopt;
    }
    xcb_connection_t* c = connection_.get();
    const xcb_atom_t property = propertyAtoms_[nextProperty_];
    nextProperty_ = (nextProperty_ + 1) % propertyAtoms_.size();
    xcb_convert_selection(c, requestor_, clipboardAtom_, target, property, XCB_CURRENT_TIME);
    xcb_flush(c);

    auto notified = waitForEvent(
        [&](const xcb_generic_event_t& event) {
            if ((event.response_type & ~0x80) != XCB_SELECTION_NOTIFY) {
                return false;
            }
            // An answer to an earlier request that gave up names that request's property.
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            return notify.requestor == requestor_ && notify.selection == clipboardAtom_ && notify.target == target &&
                   (notify.property == property || notify.property == XCB_NONE);
        },
        readUntil());
    if (!notified) {
        failure = Failure::noAnswer;
        return std::nullopt;
    }
    const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(*notified);
    if (notify.property == XCB_NONE) {
        return std::nullopt;
    }
    Pointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, requestor_, notify.property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                X11SelectionData::propertyLongLength(cap)),
                               nullptr));
    if (!reply) {
        return std::nullopt;
    }
    if (reply->type == incrAtom_) {
        // The announcement carries the owner's lower bound of the size as one 32-bit item.
        std::size_t expected = 0;
        if (reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4) {
            expected = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        }
        reply.reset();
        // The pieces' time is not counted against the pass: the reads after this one keep
        // the share they had.
        const auto started = Clock::now();
        auto bytes = receiveIncrements(notify.property, cap, expected, failure);
        *generation_.deadline += Clock::now() - started;
        return bytes;
    }
    const auto* value = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    xcb_delete_property(c, requestor_, notify.property);
    xcb_flush(c);
    return X11SelectionData::cappedValue(std::span(value, length), cap);
}

std::optional<PasteboardBytes> X11SelectionReader::receiveIncrements(xcb_atom_t property, std::size_t cap,
                                                                     std::size_t expected, Failure& failure) {
    ++incrementalTransfers_;
    xcb_connection_t* c = connection_.get();
    // Deleting the INCR announcement asks the owner for the first piece.
    xcb_delete_property(c, requestor_, property);
    xcb_flush(c);
    X11SelectionData::IncrementalTransfer transfer(cap, expected);
    for (;;) {
        auto event = waitForEvent(
            [&](const xcb_generic_event_t& candidate) {
                if ((candidate.response_type & ~0x80) != XCB_PROPERTY_NOTIFY) {
                    return false;
                }
                const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(candidate);
                return notify.window == requestor_ && notify.atom == property && notify.state == XCB_PROPERTY_NEW_VALUE;
            },
            ownerSilentAt());
        if (!event || superseded()) {
            failure = Failure::stalled;
            return std::nullopt;
        }
        X11SelectionData::IncrementalTransfer::Progress progress;
        {
            Pointer<xcb_get_property_reply_t> reply(
                xcb_get_property_reply(c,
                                       xcb_get_property(c, 0, requestor_, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                        X11SelectionData::propertyLongLength(transfer.room())),
                                       nullptr));
            if (!reply) {
                failure = Failure::stalled;
                return std::nullopt;
            }
            const auto* value = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
            const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
            progress = transfer.append(std::span(value, length));
        }
        if (progress == X11SelectionData::IncrementalTransfer::Progress::full) {
            return transfer.takeBytes();
        }
        xcb_delete_property(c, requestor_, property);
        xcb_flush(c);
        if (progress == X11SelectionData::IncrementalTransfer::Progress::complete) {
            return transfer.takeBytes();
        }
    }
}

XcbSupport::Pointer<xcb_generic_event_t> X11SelectionReader::waitForEvent(const EventTest& matches,
                                                                          Clock::time_point until) {
    xcb_connection_t* c = connection_.get();
    for (;;) {
        while (auto* raw = xcb_poll_for_event(c)) {
            Pointer<xcb_generic_event_t> event(raw);
            if (matches(*event)) {
                return event;
            }
        }
        if (xcb_connection_has_error(c) != 0 || stopping()) {
            return nullptr;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) {
            return nullptr;
        }
        pollfd descriptors[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        ::poll(descriptors, 2, static_cast<int>(std::min<long long>(left, 1000)));
    }
}

} // namespace tavrilune
