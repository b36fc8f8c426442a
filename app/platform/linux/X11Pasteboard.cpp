#include "app/platform/linux/X11Pasteboard.h"

#include <xcb/xfixes.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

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

// Data at least this large leaves enough freed heap behind to hand back.
constexpr std::size_t kLargeDataBytes = 1 << 20;

QClipboard* qtClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr ? QGuiApplication::clipboard()
                                                                                   : nullptr;
}

} // namespace

X11Pasteboard::X11Pasteboard(std::function<std::int64_t()> byteBudget, Timeouts timeouts)
    : byteBudget_(std::move(byteBudget)), lifetime_(std::make_shared<X11Pasteboard*>(this)) {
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
    clipboardAtom_ = XcbSupport::internAtoms(c, {"CLIPBOARD"})[0];

    watcher_ = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, watcher_, own.root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_xfixes_select_selection_input(c, watcher_, clipboardAtom_,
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
    xfixesFirstEvent_ = xfixes->first_event;
    connection_ = std::move(own.connection);

    // The reader's answers come back to the main thread through the event loop.
    reader_ = std::make_unique<X11SelectionReader>(timeouts, [weak = std::weak_ptr<X11Pasteboard*>(lifetime_)] {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                application,
                [weak] {
                    if (const auto self = weak.lock()) {
                        (*self)->resultsArrived();
                    }
                },
                Qt::QueuedConnection);
        }
    });
    if (!reader_->isConnected()) {
        reader_.reset();
        connection_.reset();
    }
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
        const bool heldLargeData = std::any_of(content_.data.begin(), content_.data.end(), [](const auto& entry) {
            return entry.second && entry.second->size() >= kLargeDataBytes;
        });
        content_ = Content{};
        content_.changeCount = changeCount_;
        // A large read (an over-budget copy cut at the budget, say) was allocated on the
        // reader's thread; its pages go back to the system with it rather than stay
        // mapped as free heap, copy after copy.
        if (heldLargeData) {
            X11SelectionData::releaseFreedMemory();
        }
    }
    return content_;
}

void X11Pasteboard::setReadsFinishedHandler(std::function<void()> handler) { readsFinished_ = std::move(handler); }

std::optional<std::string> X11Pasteboard::givenUpRead() {
    takeResults();
    return content().givenUp;
}

void X11Pasteboard::takeResults() {
    if (!reader_) {
        return;
    }
    pollEvents();
    Content& current = content();
    for (X11SelectionReader::Result& result : reader_->takeResults()) {
        if (result.generation != current.changeCount) {
            continue;
        }
        --current.underway;
        if (result.failure != X11SelectionReader::Failure::none && !current.givenUp) {
            current.givenUp = result.failure == X11SelectionReader::Failure::noAnswer ? "noAnswer" : "stalled";
        }
        if (!result.target) {
            current.targets = std::move(result.targets);
        } else {
            current.data.insert_or_assign(std::move(*result.target), std::move(result.bytes));
        }
    }
}

// Called once for every answer of the reader, also one for a content that has moved on:
// whoever waited for it may by now wait for a newer content, and must look again.
void X11Pasteboard::resultsArrived() {
    takeResults();
    finishTextReads();
    if (readsFinished_) {
        readsFinished_();
    }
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
    const std::vector<std::string>& offered = targets();
    Content& current = content();
    if (auto known = current.data.find(type); known != current.data.end()) {
        return known->second;
    }
    if (std::find(offered.begin(), offered.end(), type) == offered.end()) {
        return std::nullopt;
    }
    if (current.requested.emplace(type).second) {
        ++current.underway;
        reader_->request(current.changeCount, std::string(type), byteCap());
    }
    throw PasteboardReadPending{};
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
    takeResults();
    Content& current = content();
    if (current.targets) {
        return *current.targets;
    }
    if (owner_ == XCB_NONE) {
        return current.targets.emplace();
    }
    if (!current.targetsRequested) {
        current.targetsRequested = true;
        ++current.underway;
        reader_->request(current.changeCount, std::nullopt, 0);
    }
    throw PasteboardReadPending{};
}

std::size_t X11Pasteboard::byteCap() const {
    const std::int64_t budget = byteBudget_ ? byteBudget_() : 0;
    return static_cast<std::size_t>(std::max<std::int64_t>(budget, 0)) + 1;
}

bool X11Pasteboard::hasReadsUnderway() {
    takeResults();
    return content().underway > 0;
}

// MARK: - Pasting into this program's fields

bool X11Pasteboard::isOwnedByAnotherProgram() {
    if (!isConnected()) {
        return false;
    }
    pollEvents();
    return owner_ != XCB_NONE && !ownedByThisProgram();
}

void X11Pasteboard::readText(std::function<void(std::optional<std::string>)> completion) {
    textReads_.push_back(std::move(completion));
    // The current content may move on before an answer comes; each new one is asked in
    // turn, as the poll does.
    changeCount();
    finishTextReads();
}

void X11Pasteboard::finishTextReads() {
    if (textReads_.empty()) {
        return;
    }
    std::optional<std::string> text;
    try {
        if (const auto type = availableType(PasteboardTypes::textTypes())) {
            if (const auto bytes = data(*type)) {
                text = PasteboardTypes::textFromBytes(*type, *bytes);
                if (!Text::isValidUtf8(*text)) {
                    text.reset();
                }
            }
        }
    } catch (const PasteboardReadPending&) {
        return;
    }
    for (auto& completion : std::exchange(textReads_, {})) {
        completion(text);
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
