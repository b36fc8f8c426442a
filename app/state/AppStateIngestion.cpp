#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <QPointer>

#include <fmt/format.h>

#include "app/persistence/ManagedStorageMaintenance.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/AppStateTexts.h"
#include "app/state/CancellationCheck.h"
#include "app/state/DetachedAwait.h"
#include "app/state/PersistenceAwait.h"
#include "core/clipboard/ClipboardRecordFactory.h"
#include "core/storage/ClipboardImageStorage.h"
#include "core/support/ImageInfoReader.h"

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

// An image payload above the per-image budget, refused before the factory reads it.
class ClipboardIngestError : public std::runtime_error {
public:
    enum class Case { imageBudgetExceeded };

    explicit ClipboardIngestError(Case errorCase) : std::runtime_error("imageBudgetExceeded"), case_(errorCase) {}

    Case errorCase() const { return case_; }

    friend bool operator==(const ClipboardIngestError& a, const ClipboardIngestError& b) { return a.case_ == b.case_; }

private:
    Case case_;
};

// What the background preparation hands back to the main thread.
struct PreparedClipboardIngestion {
    ClipboardRecord record;
    // The image file this ingestion created; none when it wrote none or the file was
    // there before.
    std::optional<std::string> newlyWrittenImagePath;
    // The size of a picture whose header reads but whose data stops before its end: it
    // is kept, but no preview of it will ever draw.
    std::optional<std::size_t> cutShortBytes;
};

// Hands out the one identifier drawn on the main thread, so that the background job
// needs no shared identifier source.
class DrawnUuidSource final : public UuidSource {
public:
    explicit DrawnUuidSource(Uuid id) : id_(id) {}
    Uuid next() override { return id_; }

private:
    Uuid id_;
};

struct IngestionInput {
    ClipboardPayload payload;
    ClipboardHistoryLimits limits;
    std::optional<std::string> sourceApplicationName;
    std::optional<std::string> sourceApplicationBundleIdentifier;
    Uuid recordID;
    Date now;
    fs::path imagesDirectory;
};

void throwIfCancelled(const std::stop_token& cancellation) {
    if (cancellation.stop_requested()) {
        throw CancellationError();
    }
}

void writeImageFiles(FileSystem& fileSystem, const ClipboardPayload::Image& image, ClipboardRecord& record,
                     const fs::path& imagesDirectory, std::optional<std::string>& newlyWritten) {
    const fs::path destination = imagesDirectory / fs::path(record.contentHash).filename();
    try {
        if (!fileSystem.status(destination)) {
            newlyWritten = destination.string();
        }
    } catch (const FileSystemError&) {
        // Unknown: treated as a file that was there, which this ingestion never removes.
    }
    record.imagePath =
        ManagedStorageMaintenance::writeImageData(fileSystem, image.data, record.contentHash, imagesDirectory);
    if (image.pasteboardData) {
        ManagedStorageMaintenance::writeImageData(fileSystem, *image.pasteboardData,
                                                  destination.filename().string() + ".pasteboard", imagesDirectory);
    }
}

// Off the main thread: builds the record and writes its files. Touches no store state.
PreparedClipboardIngestion prepare(const IngestionInput& input, FileSystem& fileSystem,
                                   const std::stop_token& cancellation) {
    throwIfCancelled(cancellation);
    const ClipboardPayload::Image* image = input.payload.asImage();
    if (image && static_cast<std::int64_t>(image->data.size()) > input.limits.maximumImageBytes) {
        throw ClipboardIngestError(ClipboardIngestError::Case::imageBudgetExceeded);
    }
    DrawnUuidSource ids(input.recordID);
    PreparedClipboardIngestion prepared{ClipboardRecordFactory::record(input.payload, input.now, input.limits, ids),
                                        std::nullopt, std::nullopt};
    if (image && HeaderImageInfoReader::isCutShort(
                     std::string_view(reinterpret_cast<const char*>(image->data.data()), image->data.size()))) {
        prepared.cutShortBytes = image->data.size();
    }
    prepared.record.sourceApplicationName = input.sourceApplicationName;
    prepared.record.sourceApplicationBundleIdentifier = input.sourceApplicationBundleIdentifier;
    try {
        if (image) {
            writeImageFiles(fileSystem, *image, prepared.record, input.imagesDirectory, prepared.newlyWrittenImagePath);
        }
        throwIfCancelled(cancellation);
    } catch (...) {
        if (prepared.newlyWrittenImagePath) {
            try {
                ClipboardImageStorage::remove(fileSystem, *prepared.newlyWrittenImagePath);
            } catch (...) {
                // The error that stopped the job is the one to report.
            }
        }
        throw;
    }
    return prepared;
}

// Whether the preparation failed writing the image's files rather than judging the
// payload: that is storage refusing a save.
bool isImageWriteFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError&) {
        return false;
    } catch (const ClipboardRecordFactoryError&) {
        return false;
    } catch (const ClipboardIngestError&) {
        return false;
    } catch (...) {
        return true;
    }
}

// The banner for a capture that could not become a record; none for the silent cases.
std::optional<std::string_view> feedbackFor(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError&) {
        return std::nullopt;
    } catch (const ClipboardRecordFactoryError& error) {
        switch (error.errorCase()) {
        case ClipboardRecordFactoryError::Case::textTooLarge: return AppStateTexts::captureTextTooLarge;
        case ClipboardRecordFactoryError::Case::imageTooLarge: return AppStateTexts::captureImageTooLarge;
        case ClipboardRecordFactoryError::Case::imageTooManyPixels: return AppStateTexts::captureImageOverBudget;
        case ClipboardRecordFactoryError::Case::emptyText:
        case ClipboardRecordFactoryError::Case::emptyImage: return std::nullopt;
        case ClipboardRecordFactoryError::Case::invalidImage: return AppStateTexts::captureInvalidImage;
        case ClipboardRecordFactoryError::Case::emptyFiles: return AppStateTexts::captureNotSaved;
        }
        return AppStateTexts::captureNotSaved;
    } catch (const ClipboardIngestError&) {
        return AppStateTexts::captureImageOverBudget;
    } catch (...) {
        return AppStateTexts::captureNotSaved;
    }
}

// Why a capture the store could not make a record of was not kept, for the log; none for
// a cancelled one and for content with nothing to keep, which end silently, and for a
// failed image write, which has a line of its own.
std::optional<std::string> skipReason(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ClipboardRecordFactoryError& error) {
        switch (error.errorCase()) {
        case ClipboardRecordFactoryError::Case::emptyText:
        case ClipboardRecordFactoryError::Case::emptyImage: return std::nullopt;
        default: return std::string(error.what());
        }
    } catch (const ClipboardIngestError& error) {
        return std::string(error.what());
    } catch (...) {
        return std::nullopt;
    }
}

// "保存失败：" follows the start-up's sentence, which may lack its full stop.
std::string asSentence(std::string text) {
    if (!text.empty() && !text.ends_with("。")) {
        text += "。";
    }
    return text;
}

QCoro::Task<> deliverIngestion(QCoro::Task<bool> ingestion, std::shared_ptr<MainExecutor> executor,
                               std::function<void(bool)> completion) {
    const bool stored = co_await ingestion;
    executor->post([completion = std::move(completion), stored] { completion(stored); });
}

} // namespace

void AppState::showClipboardFeedback(const std::string& message) {
    const Uuid id = services_.uuidSource->next();
    publish(clipboardFeedback_, std::optional(ClipboardIngestionFeedback{id, message}),
            &AppState::clipboardFeedbackChanged);
    // A newer banner takes the timer over; the one it replaces is gone already.
    clipboardFeedbackTask_ =
        services_.scheduler->schedule(clipboardFeedbackDuration, [this, id] { dismissClipboardFeedback(id); });
}

void AppState::dismissClipboardFeedback(const Uuid& id) {
    if (clipboardFeedback_ && clipboardFeedback_->id == id) {
        publish(clipboardFeedback_, std::optional<ClipboardIngestionFeedback>(), &AppState::clipboardFeedbackChanged);
    }
}

void AppState::insertClipboardPayload(ClipboardPayload payload, std::optional<std::string> sourceApplicationName,
                                      std::optional<std::string> sourceApplicationBundleIdentifier,
                                      std::function<void(bool)> completion) {
    (void)deliverIngestion(insertClipboardPayload(std::move(payload), std::move(sourceApplicationName),
                                                  std::move(sourceApplicationBundleIdentifier),
                                                  ingestionStop_.get_token()),
                           services_.mainExecutor, std::move(completion));
}

void AppState::refuseCapture() {
    // The start-up's sentence is why storage takes nothing; it is the reason the failure
    // gives.
    const std::string reason = asSentence(persistenceLoadState_.message());
    setPersistenceMessage(std::string(AppStateTexts::saveFailedPrefix) + reason);
    log(DiagnosticLogLevel::warn, DiagnosticLogCategory::persist, "record save refused " + loadStateForLog());
    // Every later copy meets the same refusal; the banner says it once.
    if (guardedCaptureNoticeShown_) {
        return;
    }
    guardedCaptureNoticeShown_ = true;
    showClipboardFeedback(reason + std::string(AppStateTexts::captureNotWritten));
}

void AppState::reportUnpreparedCapture(const std::exception_ptr& failure, const std::optional<std::string>& source) {
    if (isImageWriteFailure(failure)) {
        log(DiagnosticLogLevel::error, DiagnosticLogCategory::persist,
            "image save failed error=" + diagnosticFailureText(failure));
    } else if (const std::optional<std::string> reason = skipReason(failure)) {
        log(DiagnosticLogLevel::warn, DiagnosticLogCategory::paste,
            fmt::format("clipboard capture skipped reason={} source={}", *reason, source.value_or("-")));
    }
    if (const std::optional<std::string_view> feedback = feedbackFor(failure)) {
        showClipboardFeedback(std::string(*feedback));
    }
}

QCoro::Task<bool> AppState::insertClipboardPayload(ClipboardPayload payload,
                                                   std::optional<std::string> sourceApplicationName,
                                                   std::optional<std::string> sourceApplicationBundleIdentifier,
                                                   std::stop_token cancellation) {
    QPointer<AppState> self(this);
    // Storage would refuse the record; nothing is made for it. Ingestion does not consult
    // the corruption guard itself: after a migration whose counts disagree, storage is
    // open and copies are stored.
    if (refusesCaptures_) {
        refuseCapture();
        co_return false;
    }
    const std::optional<std::string> source = sourceApplicationBundleIdentifier;
    IngestionInput input{std::move(payload),
                         settings_.historyLimits,
                         std::move(sourceApplicationName),
                         std::move(sourceApplicationBundleIdentifier),
                         services_.uuidSource->next(),
                         services_.clock->now(),
                         imagesDirectory()};
    std::shared_ptr<FileSystem> fileSystem = services_.fileSystem;
    // The job and its awaiter are named locals: a lambda that owns strings, built as a
    // temporary inside the co_await expression, is not moved correctly into the frame.
    std::function<PreparedClipboardIngestion()> job = [input = std::move(input), fileSystem, cancellation]() {
        return prepare(input, *fileSystem, cancellation);
    };
    auto preparation =
        awaitDetached<PreparedClipboardIngestion>(services_.runDetached, services_.mainExecutor, std::move(job));
    PersistenceResult<PreparedClipboardIngestion> prepared = co_await preparation;
    if (!self) {
        co_return false;
    }
    if (!prepared.succeeded()) {
        reportUnpreparedCapture(prepared.error(), source);
        co_return false;
    }

    PreparedClipboardIngestion ingestion = std::move(prepared).value();
    const bool stored = co_await insertRecord(ingestion.record);
    if (!self) {
        co_return stored;
    }
    if (stored && ingestion.cutShortBytes) {
        log(DiagnosticLogLevel::warn, DiagnosticLogCategory::paste,
            fmt::format("clipboard image cut short kept bytes={} file={} source={}", *ingestion.cutShortBytes,
                        fs::path(ingestion.record.imagePath.value_or("-")).filename().string(), source.value_or("-")));
    }
    if (!stored && ingestion.newlyWrittenImagePath) {
        // A file written for a record that never reached storage must not stay behind,
        // unless another record already names it.
        bool referenced = true;
        try {
            referenced = databasePersistence_->isImagePathReferenced(*ingestion.newlyWrittenImagePath, std::nullopt);
        } catch (...) {
            co_return false;
        }
        if (!referenced) {
            removeManagedFile(*ingestion.newlyWrittenImagePath, imagesDirectory());
        }
    }
    co_return stored;
}

QCoro::Task<bool> AppState::insertRecord(ClipboardRecord record) {
    QPointer<AppState> self(this);
    if (refusesCaptures_) {
        refuseCapture();
        co_return false;
    }
    beginRecordInsert();
    const ClipboardHistoryLimits limits = settings_.historyLimits;
    // The window is read back in the job of the write, for the query it shows now.
    const std::uint64_t generation = historyQueryGeneration_;
    HistoryQuery target = activeHistoryQuery_;
    target.cursor.reset();
    target.offset = 0;
    using StoredRecord = DatabasePersistenceCoordinator::StoredRecord;
    PersistenceResult<StoredRecord> stored =
        co_await awaitPersistence<StoredRecord>([&](PersistenceCompletion<StoredRecord> done) {
            databasePersistence_->upsertRecordAndReadWindow(record, limits, collectingGroupID_, target,
                                                            std::move(done));
        });
    if (!self) {
        co_return stored.succeeded();
    }
    if (!stored.succeeded()) {
        reportStoreFailure(AppStateTexts::saveFailedPrefix, "record save", stored.error());
        endRecordInsert();
        co_return false;
    }
    StoredRecord written = std::move(stored).value();
    if (!showWindowAfterWrite(target, generation, std::move(written.window))) {
        co_await refreshHistoryPage(std::nullopt);
        if (!self) {
            co_return true;
        }
    }
    raiseHistoryRevision();
    if (record.imagePath || written.evicted.recordCount > 0) {
        scheduleManagedStorageOrphanCleanup();
    }
    endRecordInsert();
    co_return true;
}

bool AppState::showWindowAfterWrite(const HistoryQuery& target, std::uint64_t generation,
                                    DatabasePersistenceCoordinator::WindowReads window) {
    // Another first page asked for during the write, or another query in force, is the
    // refresh's to sort out, read after the write like any other.
    if (historyQueryGeneration_ != generation || activeHistoryQuery_ != target) {
        return false;
    }
    const std::uint64_t current = startFirstPage(target);
    if (installFirstPage(target, current, std::move(window.page))) {
        installUsage(std::move(window.usage));
        installGroups(std::move(window.groups));
        rebuildManagedImageSizes();
    }
    return true;
}

} // namespace tavrilune
