#include "app/platform/linux/X11Pasteboard.h"

#include <poll.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "app/platform/PasteboardMimeData.h"
#include "app/platform/linux/X11SelectionData.h"
#include "core/clipboard/PasteboardTypes.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

using XcbSupport::Pointer;

constexpr std::string_view kURIList = "text/uri-list";
constexpr std::string_view kGnomeCopiedFiles = "x-special/gnome-copied-files";
constexpr std::string_view kPlainText = "text/plain";
// Properties on the requestor window that transfers land in, used in turn: a transfer
// given up half-way may still be written to its property for a while.
constexpr int kPropertyCount = 16;
// A target list is a few hundred bytes; this is far beyond any real one.
constexpr std::size_t kTargetsCap = 1 << 16;

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const std::optional<int> high = Text::hexDigitValue(text[i + 1]);
        const std::optional<int> low = Text::hexDigitValue(text[i + 2]);
        if (!high || !low) {
            return std::nullopt;
        }
        result.push_back(static_cast<char>(*high * 16 + *low));
        i += 2;
    }
    return result;
}

QClipboard* qtClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr ? QGuiApplication::clipboard()
                                                                                   : nullptr;
}

} // namespace

X11Pasteboard::X11Pasteboard(std::function<std::int64_t()> byteBudget, Timeouts timeouts)
    : byteBudget_(std::move(byteBudget)), timeouts_(timeouts) {
    auto own = XcbSupport::OwnConnection::open();
    if (!own.connection) {
        return;
    }
    xcb_connection_t* c = own.connection.get();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes == nullptr || !xfixes->present) {
        return;
    }
    // XFixes answers nothing until the client has said which version it speaks.
    Pointer<xcb_xfixes_query_version_reply_t>(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));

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
    xcb_xfixes_select_selection_input(c, requestor_, clipboardAtom_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    Pointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboardAtom_), nullptr));
    owner_ = owner ? owner->owner : XCB_NONE;

    if (auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        const xcb_setup_t* setup = xcb_get_setup(x11->connection());
        qtResourceBase_ = setup->resource_id_base;
        qtResourceMask_ = setup->resource_id_mask;
    }
    root_ = own.root;
    xfixesFirstEvent_ = xfixes->first_event;
    connection_ = std::move(own.connection);
}

X11Pasteboard::~X11Pasteboard() = default;

// MARK: - Events

void X11Pasteboard::handleEvent(const xcb_generic_event_t& event) {
    const std::uint8_t kind = event.response_type & ~0x80;
    if (kind != xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        return;
    }
    const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
    if (notify.selection == clipboardAtom_) {
        ++changeCount_;
        owner_ = notify.owner;
    }
}

void X11Pasteboard::pollEvents() {
    while (auto* event = xcb_poll_for_event(connection_.get())) {
        Pointer<xcb_generic_event_t> owned(event);
        handleEvent(*owned);
    }
}

std::int64_t X11Pasteboard::changeCount() {
    if (!isConnected()) {
        return changeCount_;
    }
    // Every event the server sent before the reply is queued once the reply is in.
    XcbSupport::roundTrip(connection_.get());
    while (auto* event = xcb_poll_for_queued_event(connection_.get())) {
        Pointer<xcb_generic_event_t> owned(event);
        handleEvent(*owned);
    }
    return changeCount_;
}

X11Pasteboard::Content& X11Pasteboard::content() {
    if (content_.changeCount != changeCount_) {
        content_ = Content{};
        content_.changeCount = changeCount_;
    }
    return content_;
}

bool X11Pasteboard::ownedByThisProgram() const {
    if (owner_ == XCB_NONE || qtResourceMask_ == 0) {
        return false;
    }
    QClipboard* clipboard = qtClipboard();
    return (owner_ & ~qtResourceMask_) == qtResourceBase_ && clipboard != nullptr && clipboard->ownsClipboard();
}

// MARK: - Reads

std::vector<std::string> X11Pasteboard::types() {
    if (!isConnected()) {
        return {};
    }
    pollEvents();
    if (ownedByThisProgram()) {
        std::vector<std::string> formats;
        if (const QMimeData* mime = qtClipboard()->mimeData(QClipboard::Clipboard)) {
            for (const QString& format : mime->formats()) {
                formats.push_back(format.toStdString());
            }
        }
        return formats;
    }
    return targets();
}

std::optional<std::string> X11Pasteboard::availableType(std::span<const std::string_view> wanted) {
    const std::vector<std::string> offered = types();
    for (std::string_view type : wanted) {
        if (std::find(offered.begin(), offered.end(), type) != offered.end()) {
            return std::string(type);
        }
    }
    return std::nullopt;
}

std::size_t X11Pasteboard::itemCount() { return types().empty() ? 0 : 1; }

std::vector<std::string> X11Pasteboard::itemTypes(std::size_t item) {
    return item == 0 ? types() : std::vector<std::string>{};
}

std::optional<PasteboardBytes> X11Pasteboard::itemData(std::size_t item, std::string_view type) {
    return item == 0 ? data(type) : std::nullopt;
}

std::optional<PasteboardBytes> X11Pasteboard::data(std::string_view type) {
    if (!isConnected()) {
        return std::nullopt;
    }
    pollEvents();
    if (ownedByThisProgram()) {
        const QMimeData* mime = qtClipboard()->mimeData(QClipboard::Clipboard);
        const QString format = QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
        if (mime == nullptr || !mime->hasFormat(format)) {
            return std::nullopt;
        }
        const QByteArray bytes = mime->data(format);
        return PasteboardBytes(bytes.begin(), bytes.end());
    }
    targets();
    Content& current = content();
    if (auto known = current.data.find(type); known != current.data.end()) {
        return known->second;
    }
    const auto atom = current.targetAtoms.find(std::string(type));
    if (atom == current.targetAtoms.end()) {
        return std::nullopt;
    }
    auto bytes = convert(atom->second, byteCap());
    // The reads may have seen the clipboard change; what they got belongs to the
    // content they started on.
    content_.data.emplace(std::string(type), bytes);
    return bytes;
}

std::optional<std::string> X11Pasteboard::string(std::string_view type) {
    auto bytes = data(type);
    if (!bytes) {
        return std::nullopt;
    }
    std::string text(bytes->begin(), bytes->end());
    if (!Text::isValidUtf8(text)) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::vector<std::string>> X11Pasteboard::fileURLPaths() {
    const auto list = availableType(std::array{kURIList}) ? data(kURIList) : std::nullopt;
    if (!list) {
        return std::nullopt;
    }
    auto paths = filePathsFromURIList(std::string_view(reinterpret_cast<const char*>(list->data()), list->size()));
    if (paths.empty()) {
        return std::nullopt;
    }
    return paths;
}

const std::vector<std::string>& X11Pasteboard::targets() {
    Content& current = content();
    if (current.targets) {
        return *current.targets;
    }
    std::vector<std::string> names;
    std::unordered_map<std::string, xcb_atom_t> atomsByName;
    const auto bytes = owner_ == XCB_NONE ? std::nullopt : convert(targetsAtom_, kTargetsCap);
    if (const auto atoms = bytes ? X11SelectionData::targetAtoms(*bytes) : std::nullopt) {
        xcb_connection_t* c = connection_.get();
        // Unknown names in one round trip.
        std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> lookups;
        for (xcb_atom_t atom : *atoms) {
            if (atom != XCB_NONE && !atomNames_.contains(atom)) {
                lookups.emplace_back(atom, xcb_get_atom_name(c, atom));
            }
        }
        for (const auto& [atom, cookie] : lookups) {
            Pointer<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, cookie, nullptr));
            if (reply) {
                atomNames_[atom] = std::string(xcb_get_atom_name_name(reply.get()),
                                               static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
            }
        }
        for (xcb_atom_t atom : *atoms) {
            auto name = atomNames_.find(atom);
            if (name != atomNames_.end() && atomsByName.emplace(name->second, atom).second) {
                names.push_back(name->second);
            }
        }
    }
    // The conversion may have counted a change; keep the list with the content it was
    // asked for.
    current.targets = std::move(names);
    current.targetAtoms = std::move(atomsByName);
    return *current.targets;
}

X11Pasteboard::Clock::time_point X11Pasteboard::readUntil(Content& current) const {
    const auto now = Clock::now();
    if (!current.deadline) {
        current.deadline = now + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(timeouts_.passDeadlineSeconds));
    }
    const auto inactive =
        now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeouts_.inactivitySeconds));
    return std::min(inactive, *current.deadline);
}

std::size_t X11Pasteboard::byteCap() const {
    const std::int64_t budget = byteBudget_ ? byteBudget_() : 0;
    return static_cast<std::size_t>(std::max<std::int64_t>(budget, 0)) + 1;
}

std::optional<PasteboardBytes> X11Pasteboard::convert(xcb_atom_t target, std::size_t cap) {
    Content& current = content();
    if (current.deadline && Clock::now() >= *current.deadline) {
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
        readUntil(current));
    if (!notified) {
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
        return receiveIncrements(notify.property, cap, current);
    }
    const auto* value = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    xcb_delete_property(c, requestor_, notify.property);
    xcb_flush(c);
    return X11SelectionData::cappedValue(std::span(value, length), cap);
}

std::optional<PasteboardBytes> X11Pasteboard::receiveIncrements(xcb_atom_t property, std::size_t cap,
                                                                Content& current) {
    ++incrementalTransfers_;
    xcb_connection_t* c = connection_.get();
    // Deleting the INCR announcement asks the owner for the first piece.
    xcb_delete_property(c, requestor_, property);
    xcb_flush(c);
    X11SelectionData::IncrementalTransfer transfer(cap);
    for (;;) {
        auto event = waitForEvent(
            [&](const xcb_generic_event_t& candidate) {
                if ((candidate.response_type & ~0x80) != XCB_PROPERTY_NOTIFY) {
                    return false;
                }
                const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(candidate);
                return notify.window == requestor_ && notify.atom == property && notify.state == XCB_PROPERTY_NEW_VALUE;
            },
            readUntil(current));
        if (!event) {
            return std::nullopt;
        }
        Pointer<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c,
                                   xcb_get_property(c, 0, requestor_, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                    X11SelectionData::propertyLongLength(transfer.room())),
                                   nullptr));
        if (!reply) {
            return std::nullopt;
        }
        const auto* value = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
        const auto progress = transfer.append(std::span(value, length));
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

XcbSupport::Pointer<xcb_generic_event_t> X11Pasteboard::waitForEvent(const EventTest& matches,
                                                                     Clock::time_point until) {
    xcb_connection_t* c = connection_.get();
    for (;;) {
        while (auto* raw = xcb_poll_for_event(c)) {
            Pointer<xcb_generic_event_t> event(raw);
            if (matches(*event)) {
                return event;
            }
            handleEvent(*event);
        }
        if (xcb_connection_has_error(c) != 0) {
            return nullptr;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) {
            return nullptr;
        }
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&descriptor, 1, static_cast<int>(std::min<long long>(left, 1000)));
    }
}

// MARK: - Writes

void X11Pasteboard::clearContents() {
    if (QClipboard* clipboard = qtClipboard()) {
        clipboard->clear(QClipboard::Clipboard);
    }
}

bool X11Pasteboard::writeItems(const std::vector<PasteboardItem>& items) {
    QClipboard* clipboard = qtClipboard();
    if (clipboard == nullptr || !isConnected()) {
        return false;
    }
    clipboard->setMimeData(PasteboardMimeData::mimeData(items).release(), QClipboard::Clipboard);
    return confirmOwnership();
}

bool X11Pasteboard::writeFileURLs(const std::vector<std::string>& paths) {
    QClipboard* clipboard = qtClipboard();
    if (clipboard == nullptr || !isConnected()) {
        return false;
    }
    std::string uriList;
    std::string copied = "copy";
    std::string plain;
    for (const std::string& path : paths) {
        const std::string uri = fileURI(path);
        uriList += uri + "\r\n";
        copied += "\n" + uri;
        plain += (plain.empty() ? "" : "\n") + path;
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromUtf8(kURIList.data()), QByteArray::fromStdString(uriList));
    mime->setData(QString::fromUtf8(kGnomeCopiedFiles.data()), QByteArray::fromStdString(copied));
    mime->setData(QString::fromUtf8(kPlainText.data()), QByteArray::fromStdString(plain));
    clipboard->setMimeData(mime.release(), QClipboard::Clipboard);
    return confirmOwnership();
}

bool X11Pasteboard::writeImage(const PasteboardImage& image) {
    QClipboard* clipboard = qtClipboard();
    constexpr std::uint32_t largestSide = std::numeric_limits<int>::max() / 4;
    if (clipboard == nullptr || !isConnected() || image.width == 0 || image.height == 0 || image.width > largestSide ||
        image.height > largestSide || image.rgba.size() != std::uint64_t{image.width} * 4 * image.height) {
        return false;
    }
    const qsizetype rowBytes = qsizetype{image.width} * 4;
    // Wraps the caller's pixels only for the copy that the clipboard keeps.
    const QImage pixels(image.rgba.data(), static_cast<int>(image.width), static_cast<int>(image.height), rowBytes,
                        QImage::Format_RGBA8888);
    QImage copy = pixels.copy();
    if (copy.isNull()) {
        return false;
    }
    clipboard->setImage(copy, QClipboard::Clipboard);
    return confirmOwnership();
}

// Qt sets the owner with the time of the last event it handled; a server that has seen
// a newer owner ignores the request, so the write is only done once the server says so.
bool X11Pasteboard::confirmOwnership() {
    xcb_connection_t* c = connection_.get();
    Pointer<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboardAtom_), nullptr));
    if (!reply) {
        return false;
    }
    owner_ = reply->owner;
    return ownedByThisProgram();
}

// MARK: - URI lists

std::vector<std::string> X11Pasteboard::filePathsFromURIList(std::string_view uriList) {
    std::vector<std::string> paths;
    while (!uriList.empty()) {
        const std::size_t end = uriList.find('\n');
        std::string_view line = uriList.substr(0, end);
        uriList = end == std::string_view::npos ? std::string_view() : uriList.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::string_view rest;
        if (line.starts_with("file://")) {
            rest = line.substr(7);
            const std::size_t slash = rest.find('/');
            const std::string_view host = rest.substr(0, slash);
            if (slash == std::string_view::npos || (!host.empty() && host != "localhost")) {
                continue;
            }
            rest = rest.substr(slash);
        } else if (line.starts_with("file:/")) {
            rest = line.substr(5);
        } else {
            continue;
        }
        auto path = percentDecoded(rest);
        if (path && path->find('\0') == std::string::npos) {
            paths.push_back(std::move(*path));
        }
    }
    return paths;
}

std::string X11Pasteboard::fileURI(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/') {
            uri.push_back(c);
        } else {
            uri.push_back('%');
            uri.push_back(kHex[byte >> 4]);
            uri.push_back(kHex[byte & 0xF]);
        }
    }
    return uri;
}

} // namespace tavrilune
