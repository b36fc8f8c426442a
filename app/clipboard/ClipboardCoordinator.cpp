#include "app/clipboard/ClipboardCoordinator.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <QImage>

#include "app/diagnostics/DiagnosticLogger.h"
#include "core/clipboard/ClipboardPasteboardSnapshot.h"
#include "core/clipboard/ClipboardRecordFactory.h"
#include "core/clipboard/FileRecordSupport.h"
#include "core/clipboard/PasteboardTypes.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::string lowercasedASCII(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

} // namespace

struct ClipboardCoordinator::IngestionJob {
    std::uint64_t token = 0;
    bool cancelled = false;
    std::unique_ptr<ScheduledTask> start;
};

struct ClipboardCoordinator::Pass {
    std::shared_ptr<ClipboardIngestionSink> sink;
    std::int64_t startCount = 0;
    ClipboardHistoryLimits limits;
    std::optional<std::string> sourceName;
    std::optional<std::string> sourceBundleIdentifier;
    // Whether the pass has logged why it gave the content up: one line per change.
    bool logged = false;
    bool handedOff = false;
};

ClipboardCoordinator::LogSink ClipboardCoordinator::diagnosticLog() {
    return [](DiagnosticLogLevel level, std::string_view message) {
        DiagnosticLogger::log(level, DiagnosticLogCategory::paste, message);
    };
}

ClipboardCoordinator::ClipboardCoordinator(Dependencies dependencies, std::optional<std::string> ownBundleIdentifier,
                                           LogSink log)
    : dependencies_(std::move(dependencies)),
      ownBundleIdentifier_(std::move(ownBundleIdentifier)),
      log_(std::move(log)),
      lastChangeCount_(dependencies_.pasteboard->changeCount()),
      nextMaintenanceAt_(dependencies_.clock->now().addingSeconds(maintenanceInterval)),
      lifetime_(std::make_shared<ClipboardCoordinator*>(this)) {
    // A pass that waited for another program's data runs again as soon as a read ends,
    // whichever content it was for: the pass that waits may be for a newer one, and at the
    // end of the program no tick comes to look again.
    dependencies_.pasteboard->setReadsFinishedHandler([this] {
        if (awaitingRead_) {
            poll();
        }
    });
}

ClipboardCoordinator::~ClipboardCoordinator() {
    dependencies_.pasteboard->setReadsFinishedHandler({});
    stop();
}

void ClipboardCoordinator::configure(std::weak_ptr<ClipboardIngestionSink> appState) {
    cancelIngestion();
    appState_ = std::move(appState);
    lastChangeCount_ = dependencies_.pasteboard->changeCount();
}

void ClipboardCoordinator::start() {
    stop();
    finishingAt_.reset();
    // The timer belongs to this object, so its job never outlives it. The first pass runs
    // on the next turn rather than one interval later, so that a copy made right after
    // launch is taken as soon as any later one.
    firstPass_ = dependencies_.scheduler->schedule(0, [this] { poll(); });
    timer_ = dependencies_.scheduler->scheduleRepeating(pollInterval, pollTolerance, [this] { poll(); });
}

void ClipboardCoordinator::stop() {
    firstPass_.reset();
    timer_.reset();
    cancelIngestion();
}

void ClipboardCoordinator::finishCaptures() {
    firstPass_.reset();
    timer_.reset();
    finishingAt_ = dependencies_.pasteboard->changeCount();
    poll();
}

void ClipboardCoordinator::giveUpCaptures() {
    if (std::exchange(awaitingRead_, false)) {
        log_(DiagnosticLogLevel::warn, fmt::format("clipboard capture given up at quit reason=readUnderway source={}",
                                                   std::exchange(awaitingSource_, std::nullopt).value_or("-")));
    }
    if (ingestionTask_ && pendingIngestion_) {
        log_(DiagnosticLogLevel::warn, fmt::format("clipboard capture given up at quit reason=insertUnderway source={}",
                                                   pendingIngestion_->sourceApplicationBundleIdentifier.value_or("-")));
        pendingIngestion_.reset();
    }
}

// MARK: - Poll

void ClipboardCoordinator::poll() {
    awaitingRead_ = false;
    auto sink = appState_.lock();
    if (!sink) {
        return;
    }
    const Date now = dependencies_.clock->now();
    if (now >= nextMaintenanceAt_) {
        sink->cleanupExpiredRecords();
        nextMaintenanceAt_ = now.addingSeconds(maintenanceInterval);
    }
    Pasteboard& board = *dependencies_.pasteboard;
    const std::int64_t startCount = board.changeCount();
    if (startCount == lastChangeCount_) {
        return;
    }
    // What was copied after the end asked for the last captures is left alone.
    if (finishingAt_ && startCount != *finishingAt_) {
        lastChangeCount_ = startCount;
        return;
    }
    const std::int64_t previousCount = lastChangeCount_;
    // A change that a later step skips is never looked at again.
    lastChangeCount_ = startCount;
    if (sink->isMonitoringPaused()) {
        return;
    }
    std::optional<std::string> source;
    try {
        if (board.availableType(PasteboardTypes::sensitiveTypes())) {
            return;
        }
        Pass pass{sink, startCount, sink->historyLimits(), std::nullopt, std::nullopt};
        if (auto front = dependencies_.windowServer->frontmostApplication();
            front && front->bundleIdentifier != ownBundleIdentifier_) {
            pass.sourceName = front->localizedName;
            pass.sourceBundleIdentifier = front->bundleIdentifier;
            source = front->bundleIdentifier;
        }
        runSteps(pass);
        // A read that the owner never answered, or a transfer that stopped part-way,
        // leaves nothing to capture; the log says so once for the change.
        if (!pass.logged && !pass.handedOff) {
            if (auto reason = board.givenUpRead(); reason && isUnchanged(pass)) {
                logSkip(pass, *reason);
            }
        }
    } catch (const PasteboardReadPending&) {
        // The same change is looked at again, from the start, once the data is in.
        lastChangeCount_ = previousCount;
        awaitingRead_ = true;
        awaitingSource_ = std::move(source);
    }
}

void ClipboardCoordinator::runSteps(Pass& pass) {
    for (auto step : {&ClipboardCoordinator::captureFiles, &ClipboardCoordinator::captureImage,
                      &ClipboardCoordinator::capturePDF, &ClipboardCoordinator::captureText}) {
        if ((this->*step)(pass) == Step::done) {
            return;
        }
    }
}

ClipboardCoordinator::Step ClipboardCoordinator::captureFiles(Pass& pass) {
    auto paths = dependencies_.pasteboard->fileURLPaths();
    if (!paths || paths->empty()) {
        return Step::next;
    }
    if (isUnchanged(pass)) {
        handOff(pass, ClipboardPayload::files(std::move(*paths)));
    }
    return Step::done;
}

ClipboardCoordinator::Step ClipboardCoordinator::captureImage(Pass& pass) {
    Pasteboard& board = *dependencies_.pasteboard;
    const std::size_t itemCount = board.itemCount();
    std::vector<std::vector<std::string>> typesOfItem(itemCount);
    std::vector<std::string> itemTypes;
    for (std::size_t item = 0; item < itemCount; ++item) {
        typesOfItem[item] = board.itemTypes(item);
        for (const std::string& type : typesOfItem[item]) {
            if (!contains(itemTypes, type)) {
                itemTypes.push_back(type);
            }
        }
    }
    const std::vector<std::string> boardTypes = board.types();

    std::vector<PasteboardTypes::ImageType> candidates;
    for (const auto& row : PasteboardTypes::imageTypes()) {
        if (contains(itemTypes, row.type)) {
            candidates.push_back(row);
        }
    }
    for (const auto& row : PasteboardTypes::imageTypes()) {
        if (!contains(itemTypes, row.type) && contains(boardTypes, row.type)) {
            candidates.push_back(row);
        }
    }

    const std::int64_t limit = pass.limits.maximumImageBytes;
    bool sawOversized = false;
    for (const auto& candidate : candidates) {
        std::optional<PasteboardBytes> data;
        for (std::size_t item = 0; item < itemCount && !data; ++item) {
            if (contains(typesOfItem[item], candidate.type)) {
                data = board.itemData(item, candidate.type);
            }
        }
        if (!data) {
            data = board.data(candidate.type);
        }
        if (!data || data->empty()) {
            continue;
        }
        if (static_cast<std::int64_t>(data->size()) > limit) {
            sawOversized = true;
            continue;
        }

        std::optional<PasteboardBytes> snapshot;
        if (ClipboardPasteboardSnapshot::needsSnapshot(board)) {
            try {
                snapshot = ClipboardPasteboardSnapshot::capture(board, data, std::string(candidate.type),
                                                                limit - static_cast<std::int64_t>(data->size()));
            } catch (...) {
                skipForSnapshot(pass, std::current_exception(), data->size());
                return Step::done;
            }
        }
        if (isUnchanged(pass)) {
            handOff(pass, ClipboardPayload::image(std::move(*data), std::string(candidate.fileExtension),
                                                  std::move(snapshot)));
        }
        return Step::done;
    }
    if (!sawOversized) {
        return Step::next;
    }
    // The text and PDF of the same copy are not tried either: the image was the content.
    if (isUnchanged(pass)) {
        logSkip(pass, fmt::format("overCap limit={}", limit));
        pass.sink->showClipboardFeedback(std::string(ClipboardCaptureFeedback::imageOverBudget));
    }
    return Step::done;
}

ClipboardCoordinator::Step ClipboardCoordinator::capturePDF(Pass& pass) {
    Pasteboard& board = *dependencies_.pasteboard;
    if (!ClipboardPasteboardSnapshot::shouldCapturePDFArtwork(board)) {
        return Step::next;
    }
    // No copy of a PDF can be taken in this build: say so, and name the module in the log
    // at the first such copy only.
    if (const std::optional<std::string> missing = dependencies_.pdfModuleMissing()) {
        if (isUnchanged(pass)) {
            if (!std::exchange(loggedMissingPDFModule_, true)) {
                logSkip(pass, "pdfModuleMissing " + *missing);
            }
            pass.sink->showClipboardFeedback(std::string(ClipboardCaptureFeedback::pdfModuleMissing));
        }
        return Step::done;
    }
    std::optional<PasteboardBytes> preview;
    for (std::size_t item = 0, count = board.itemCount(); item < count; ++item) {
        const auto types = board.itemTypes(item);
        const auto pdfType = std::find_if(types.begin(), types.end(), PasteboardTypes::isPDF);
        if (pdfType == types.end()) {
            continue;
        }
        if (auto pdf = board.itemData(item, *pdfType)) {
            preview = ClipboardPasteboardSnapshot::renderPDFPreview(*pdf, pdfPreviewMaxPixelEdge);
        }
        break;
    }
    if (!preview) {
        if (isUnchanged(pass)) {
            logSkip(pass, "unreadablePDF");
            pass.sink->showClipboardFeedback(std::string(ClipboardCaptureFeedback::unreadableSource));
        }
        return Step::done;
    }
    const std::int64_t limit = pass.limits.maximumImageBytes;
    if (static_cast<std::int64_t>(preview->size()) > limit) {
        skipForBudget(pass, preview->size());
        return Step::done;
    }
    std::optional<PasteboardBytes> snapshot;
    try {
        snapshot = ClipboardPasteboardSnapshot::capture(board, preview, std::nullopt,
                                                        limit - static_cast<std::int64_t>(preview->size()));
    } catch (...) {
        skipForSnapshot(pass, std::current_exception(), preview->size());
        return Step::done;
    }
    if (isUnchanged(pass)) {
        handOff(pass, ClipboardPayload::image(std::move(*preview), "png", std::move(snapshot)));
    }
    return Step::done;
}

ClipboardCoordinator::Step ClipboardCoordinator::captureText(Pass& pass) {
    Pasteboard& board = *dependencies_.pasteboard;
    const auto type = board.availableType(PasteboardTypes::textTypes());
    if (!type) {
        return Step::done;
    }
    const auto data = board.data(*type);
    if (!data) {
        return Step::done;
    }
    if (static_cast<std::int64_t>(data->size()) > pass.limits.maximumTextItemBytes) {
        if (isUnchanged(pass)) {
            logSkip(pass, fmt::format("overCap limit={}", pass.limits.maximumTextItemBytes));
            pass.sink->showClipboardFeedback(std::string(ClipboardCaptureFeedback::textOverBudget));
        }
        return Step::done;
    }
    std::string text = PasteboardTypes::textFromBytes(*type, *data);
    if (!Text::isValidUtf8(text)) {
        if (isUnchanged(pass)) {
            logSkip(pass, "invalidText");
        }
        return Step::done;
    }
    if (Text::trimmed(text).empty()) {
        return Step::done;
    }
    if (isUnchanged(pass)) {
        handOff(pass, ClipboardPayload::text(std::move(text)));
    }
    return Step::done;
}

bool ClipboardCoordinator::isUnchanged(const Pass& pass) {
    return dependencies_.pasteboard->changeCount() == pass.startCount;
}

void ClipboardCoordinator::handOff(Pass& pass, ClipboardPayload payload) {
    pass.handedOff = true;
    if (isOwnWriteEcho(payload, pass.limits)) {
        return;
    }
    enqueueClipboardPayload({std::move(payload), std::move(pass.sourceName), std::move(pass.sourceBundleIdentifier)});
}

void ClipboardCoordinator::skipForSnapshot(Pass& pass, const std::exception_ptr& error, std::size_t previewBytes) {
    try {
        std::rethrow_exception(error);
    } catch (const PasteboardReadPending&) {
        throw;
    } catch (const ClipboardRecordFactoryError& factoryError) {
        if (factoryError.errorCase() == ClipboardRecordFactoryError::Case::imageTooLarge) {
            skipForBudget(pass, previewBytes);
            return;
        }
        if (isUnchanged(pass)) {
            logSkip(pass, factoryError.what());
            pass.sink->showClipboardFeedback(std::string(ClipboardCaptureFeedback::unreadableSource));
        }
    } catch (const std::exception& otherError) {
        if (isUnchanged(pass)) {
            logSkip(pass, otherError.what());
            pass.sink->showClipboardFeedback(std::string(ClipboardCaptureFeedback::unreadableSource));
        }
    }
}

void ClipboardCoordinator::skipForBudget(Pass& pass, std::size_t previewBytes) {
    if (!isUnchanged(pass)) {
        return;
    }
    logSkip(pass, fmt::format("sourceBudget previewBytes={} limit={}", previewBytes, pass.limits.maximumImageBytes));
    pass.sink->showClipboardFeedback(std::string(ClipboardCaptureFeedback::sourceOverBudget));
}

void ClipboardCoordinator::logSkip(Pass& pass, const std::string& reason) {
    pass.logged = true;
    log_(DiagnosticLogLevel::warn, fmt::format("clipboard capture skipped reason={} source={}", reason,
                                               pass.sourceBundleIdentifier.value_or("-")));
}

bool ClipboardCoordinator::isOwnWriteEcho(const ClipboardPayload& payload, const ClipboardHistoryLimits& limits) const {
    if (!lastOwnWrite_ || dependencies_.clock->monotonicSeconds() - lastOwnWrite_->at > ownWriteEchoSeconds) {
        return false;
    }
    try {
        return ClipboardRecordFactory::record(payload, dependencies_.clock->now(), limits).contentHash ==
               lastOwnWrite_->contentHash;
    } catch (const std::exception&) {
        // Whatever cannot become a record is no echo; the store will refuse it itself.
        return false;
    }
}

// MARK: - Ingestion

void ClipboardCoordinator::enqueueClipboardPayload(PendingIngestion ingestion) {
    if (ingestionTask_) {
        // Only the newest capture waits; the one it replaces is dropped silently.
        pendingIngestion_ = std::move(ingestion);
        return;
    }
    startIngestion(std::move(ingestion));
}

void ClipboardCoordinator::startIngestion(PendingIngestion first) {
    auto job = std::make_shared<IngestionJob>();
    job->token = ++ingestionID_;
    ingestionTask_ = job;
    std::weak_ptr<ClipboardCoordinator*> lifetime = lifetime_;
    std::weak_ptr<IngestionJob> weakJob = job;
    job->start = dependencies_.scheduler->schedule(0, [lifetime, weakJob, first = std::move(first)]() mutable {
        auto coordinator = lifetime.lock();
        auto job = weakJob.lock();
        if (coordinator && job) {
            (*coordinator)->ingest(job, std::move(first));
        }
    });
}

void ClipboardCoordinator::ingest(const std::shared_ptr<IngestionJob>& job, PendingIngestion current) {
    auto sink = appState_.lock();
    if (job->cancelled || !sink) {
        finishIngestion(*job);
        return;
    }
    std::weak_ptr<ClipboardCoordinator*> lifetime = lifetime_;
    sink->insertClipboardPayload(std::move(current.payload), std::move(current.sourceApplicationName),
                                 std::move(current.sourceApplicationBundleIdentifier), [lifetime, job](bool) {
                                     auto coordinator = lifetime.lock();
                                     if (!coordinator) {
                                         return;
                                     }
                                     ClipboardCoordinator& self = **coordinator;
                                     // A cancelled job leaves the waiting slot alone: it belongs to whoever
                                     // cancelled it, and may already hold the capture of a newer job.
                                     if (job->cancelled) {
                                         self.finishIngestion(*job);
                                         return;
                                     }
                                     auto next = std::exchange(self.pendingIngestion_, std::nullopt);
                                     if (!next) {
                                         self.finishIngestion(*job);
                                         return;
                                     }
                                     self.ingest(job, std::move(*next));
                                 });
}

void ClipboardCoordinator::finishIngestion(const IngestionJob& job) {
    // A superseded job leaves the handle to whoever superseded it.
    if (ingestionID_ == job.token) {
        ingestionTask_.reset();
    }
}

void ClipboardCoordinator::cancelIngestion() {
    if (ingestionTask_) {
        ingestionTask_->cancelled = true;
        ingestionTask_->start.reset();
        ingestionTask_.reset();
    }
    ++ingestionID_;
    pendingIngestion_.reset();
}

// MARK: - Writers

bool ClipboardCoordinator::writeString(std::string_view text, const ClipboardWritePolicy& policy) {
    PasteboardItem item;
    if (!item.setString(std::string(PasteboardTypes::string), text)) {
        return false;
    }
    return writeItem(item, policy, contentHashOf(ClipboardPayload::text(std::string(text))));
}

bool ClipboardCoordinator::writePNG(const PasteboardBytes& png, const ClipboardWritePolicy& policy) {
    PasteboardItem item;
    if (!item.setData(std::string(PasteboardTypes::png), png)) {
        return false;
    }
    return writeItem(item, policy, contentHashOf(ClipboardPayload::image(png, "png")));
}

bool ClipboardCoordinator::writeImage(const QImage& image, const ClipboardWritePolicy& policy) {
    if (image.isNull()) {
        return false;
    }
    // Rows of 32-bit pixels carry no padding.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const std::span pixels(rgba.constBits(), static_cast<std::size_t>(rgba.sizeInBytes()));
    const auto width = static_cast<std::uint32_t>(rgba.width());
    const auto height = static_cast<std::uint32_t>(rgba.height());
    if (const std::optional<PasteboardBytes> png = dependencies_.encodePNG(pixels, width, height)) {
        return writePNG(*png, policy);
    }
    Pasteboard& board = *dependencies_.pasteboard;
    board.clearContents();
    if (!board.writeImage(PasteboardImage{width, height, PasteboardBytes(pixels.begin(), pixels.end())})) {
        return false;
    }
    // Without PNG bytes there is no content hash to know an echo of this write by.
    didWrite(policy, std::nullopt);
    return true;
}

bool ClipboardCoordinator::writeRecord(const ClipboardRecord& record, const ClipboardWritePolicy& policy) {
    switch (record.kind) {
    case ClipboardKind::text:
    case ClipboardKind::link:
        return writeString(record.text ? *record.text : record.urlString ? *record.urlString : record.preview, policy);
    case ClipboardKind::image: return writeImageRecord(record, policy);
    case ClipboardKind::file: {
        const std::vector<std::string> paths = FileRecordSupport::existingURLs(record);
        if (paths.empty()) {
            return false;
        }
        Pasteboard& board = *dependencies_.pasteboard;
        board.clearContents();
        if (!board.writeFileURLs(paths)) {
            return false;
        }
        didWrite(policy, record.contentHash);
        return true;
    }
    }
    return false;
}

bool ClipboardCoordinator::writeImageRecord(const ClipboardRecord& record, const ClipboardWritePolicy& policy) {
    if (!record.imagePath) {
        return false;
    }
    FileSystem& files = *dependencies_.fileSystem;
    PasteboardBytes image;
    try {
        const std::string bytes = files.readFile(*record.imagePath);
        image.assign(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
        return false;
    }
    const std::filesystem::path path(*record.imagePath);
    if (path.stem().extension() == ".source") {
        try {
            const std::string snapshot = files.readFile(*record.imagePath + ".pasteboard");
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(snapshot.data());
            if (!ClipboardPasteboardSnapshot::restore(std::span(bytes, snapshot.size()), image,
                                                      *dependencies_.pasteboard)) {
                return false;
            }
        } catch (const std::exception&) {
            return false;
        }
        didWrite(policy, record.contentHash);
        return true;
    }
    const std::string extension = lowercasedASCII(path.extension().string());
    const std::string_view type = extension == ".png"                           ? PasteboardTypes::png
                                  : extension == ".jpg" || extension == ".jpeg" ? PasteboardTypes::jpeg
                                                                                : PasteboardTypes::tiff;
    PasteboardItem item;
    item.setData(std::string(type), std::move(image));
    return writeItem(item, policy, record.contentHash);
}

bool ClipboardCoordinator::writeItem(const PasteboardItem& item, const ClipboardWritePolicy& policy,
                                     const std::optional<std::string>& contentHash) {
    Pasteboard& board = *dependencies_.pasteboard;
    board.clearContents();
    if (!board.writeItems({item})) {
        return false;
    }
    didWrite(policy, contentHash);
    return true;
}

void ClipboardCoordinator::didWrite(const ClipboardWritePolicy& policy, const std::optional<std::string>& contentHash) {
    if (policy.policyCase == ClipboardWritePolicy::Case::observeNormally) {
        return;
    }
    lastChangeCount_ = dependencies_.pasteboard->changeCount();
    if (contentHash) {
        lastOwnWrite_ = OwnWrite{*contentHash, dependencies_.clock->monotonicSeconds()};
    }
    if (policy.policyCase == ClipboardWritePolicy::Case::ingestOnce && policy.payload) {
        enqueueClipboardPayload({*policy.payload, std::string(ownSourceName), ownBundleIdentifier_});
    }
}

std::optional<std::string> ClipboardCoordinator::contentHashOf(const ClipboardPayload& payload) const {
    try {
        return ClipboardRecordFactory::record(payload, dependencies_.clock->now(), currentLimits()).contentHash;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

ClipboardHistoryLimits ClipboardCoordinator::currentLimits() const {
    if (auto sink = appState_.lock()) {
        return sink->historyLimits();
    }
    return ClipboardHistoryLimits::defaults();
}

} // namespace tavrilune
