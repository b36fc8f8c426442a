#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/clipboard/ClipboardIngestionSink.h"
#include "app/clipboard/ClipboardWritePolicy.h"
#include "app/platform/Scheduler.h"
#include "app/platform/WindowServer.h"
#include "core/clipboard/ClipboardPasteboardSnapshot.h"
#include "core/clipboard/Pasteboard.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/model/ClipboardHistoryLimits.h"
#include "core/model/ClipboardRecord.h"
#include "core/support/Clock.h"
#include "core/support/Date.h"
#include "core/support/FileSystem.h"
#include "core/support/PNGEncoder.h"

class QImage;

namespace tavrilune {

// The banners of captures that were skipped.
namespace ClipboardCaptureFeedback {
inline constexpr std::string_view imageOverBudget = "图片超过当前单张图片预算，已跳过。";
inline constexpr std::string_view textOverBudget = "文本超过当前单条文本预算，已跳过。";
inline constexpr std::string_view sourceOverBudget =
    "原始数据超过单张图片上限，未加入历史。当前内容仍可直接 Ctrl+V 粘贴。";
inline constexpr std::string_view unreadableSource =
    "无法完整读取原始数据，未加入历史。当前内容仍可直接 Ctrl+V 粘贴，请重新复制后再试。";
// Copying again cannot help: this build has no PDF module.
inline constexpr std::string_view pdfModuleMissing = "当前构建无法读取 PDF，未加入历史。当前内容仍可直接 Ctrl+V 粘贴。";
} // namespace ClipboardCaptureFeedback

// Watches the clipboard and decides what becomes a history item, and is the program's
// only way to write the clipboard. It polls the change count every 0.3 s; for each
// change it skips paused, marked and self-made content, then takes file lists, else an
// image within the image budget (with a snapshot of the whole clipboard when the image
// alone would lose something), else PDF artwork rendered to PNG, else text within the
// text budget, and hands at most one payload to the state store. One insertion runs at
// a time; while it runs only the newest further capture waits. The same timer runs the
// store's daily maintenance. Main thread only.
class ClipboardCoordinator {
public:
    using LogSink = std::function<void(DiagnosticLogLevel, std::string_view message)>;
    // The program's diagnostic log, category paste.
    static LogSink diagnosticLog();

    static constexpr double pollInterval = 0.3;
    static constexpr double pollTolerance = 0.05;
    static constexpr double maintenanceInterval = 86'400;
    static constexpr int pdfPreviewMaxPixelEdge = 1600;
    // The source name of what this program copies itself under ingestOnce.
    static constexpr std::string_view ownSourceName = "Tavrilune";
    // How long a capture equal to this program's own last write counts as its echo.
    static constexpr double ownWriteEchoSeconds = 2.0;

    // Straight-alpha RGBA rows, top to bottom without padding, as PNG; nothing when no PNG
    // can be made of them.
    using PNGEncoding = std::function<std::optional<PasteboardBytes>(std::span<const std::uint8_t> rgba,
                                                                     std::uint32_t width, std::uint32_t height)>;

    struct Dependencies {
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<WindowServer> windowServer;
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<FileSystem> fileSystem;
        PNGEncoding encodePNG = PNGEncoder::encodeRGBA;
        // The loader's reason when this build has no PDF module.
        std::function<std::optional<std::string>()> pdfModuleMissing = ClipboardPasteboardSnapshot::pdfModuleMissing;
    };

    // `ownBundleIdentifier` is how the window server names this program. Maintenance
    // first comes due 24 hours after construction; what is on the clipboard now is
    // never captured.
    ClipboardCoordinator(Dependencies dependencies, std::optional<std::string> ownBundleIdentifier,
                         LogSink log = diagnosticLog());
    ~ClipboardCoordinator();
    ClipboardCoordinator(const ClipboardCoordinator&) = delete;
    ClipboardCoordinator& operator=(const ClipboardCoordinator&) = delete;

    // Binds the store, held weakly, and drops any running or waiting ingestion. What is
    // on the clipboard at this moment is never captured.
    void configure(std::weak_ptr<ClipboardIngestionSink> appState);
    // Stops, then polls every 0.3 s (0.05 s tolerance).
    void start();
    // Stops polling and drops any running or waiting ingestion; an insertion already
    // in the store completes there.
    void stop();
    // At termination, before stop(): stops polling but lets what was copied before reach
    // the store. A last pass takes a change no tick has seen yet, a pass waiting for the
    // owner's data goes on once the data is in, and the running insertion and the
    // waiting capture are inserted; hasCapturesUnderway() says when all that is over. A
    // copy made after this call is not taken: an owner that copies on and on must not
    // keep the end waiting.
    void finishCaptures();
    // When the end cannot wait any longer: a pass still waiting for another program's
    // data gives that copy up, and a capture waiting behind the running insertion is
    // dropped, each with one line saying so. The running insertion completes in the store.
    void giveUpCaptures();
    // Whether a pass waits for another program's data or an insertion runs.
    bool hasCapturesUnderway() const { return awaitingRead_ || ingestionTask_ != nullptr; }
    // One pass; the timer's tick. Never suspends: a pass that meets a read still on its
    // way (PasteboardReadPending) ends, leaves the change unseen and runs again from its
    // start when the pasteboard says the answer is in.
    void poll();

    // Each writer clears the clipboard and writes its content in one call; only then is
    // the policy applied and true returned. A refused write leaves the clipboard empty.
    bool writeString(std::string_view text, const ClipboardWritePolicy& policy);
    bool writePNG(const PasteboardBytes& png, const ClipboardWritePolicy& policy);
    // The image encoded as PNG, as writePNG writes it; an image of which no PNG can be
    // made goes on the clipboard as it is, for the toolkit to offer in the formats it
    // can make of it. False for a null image.
    bool writeImage(const QImage& image, const ClipboardWritePolicy& policy);
    // Text and links as text; an image from its file, with the whole clipboard it was
    // copied from when a snapshot was kept ("<hash>.source.<ext>" plus its
    // ".pasteboard"); files whose paths still exist. False when none of that is there.
    bool writeRecord(const ClipboardRecord& record, const ClipboardWritePolicy& policy);

    bool isStarted() const { return timer_ != nullptr; }
    bool isIngesting() const { return ingestionTask_ != nullptr; }

private:
    struct PendingIngestion {
        ClipboardPayload payload;
        std::optional<std::string> sourceApplicationName;
        std::optional<std::string> sourceApplicationBundleIdentifier;
    };
    struct IngestionJob;
    struct Pass;
    enum class Step { done, next };

    Step captureFiles(Pass& pass);
    Step captureImage(Pass& pass);
    Step capturePDF(Pass& pass);
    Step captureText(Pass& pass);
    // Re-reads the change count: false when the clipboard changed during the pass.
    bool isUnchanged(const Pass& pass);
    void handOff(Pass& pass, ClipboardPayload payload);
    void skipForSnapshot(Pass& pass, const std::exception_ptr& error, std::size_t previewBytes);
    void skipForBudget(Pass& pass, std::size_t previewBytes);
    void runSteps(Pass& pass);
    // One warning line for the change that the pass gave up, with its reason.
    void logSkip(Pass& pass, const std::string& reason);
    bool isOwnWriteEcho(const ClipboardPayload& payload, const ClipboardHistoryLimits& limits) const;

    void enqueueClipboardPayload(PendingIngestion ingestion);
    void startIngestion(PendingIngestion first);
    void ingest(const std::shared_ptr<IngestionJob>& job, PendingIngestion current);
    void finishIngestion(const IngestionJob& job);
    void cancelIngestion();

    bool writeItem(const PasteboardItem& item, const ClipboardWritePolicy& policy,
                   const std::optional<std::string>& contentHash);
    bool writeImageRecord(const ClipboardRecord& record, const ClipboardWritePolicy& policy);
    void didWrite(const ClipboardWritePolicy& policy, const std::optional<std::string>& contentHash);
    std::optional<std::string> contentHashOf(const ClipboardPayload& payload) const;
    ClipboardHistoryLimits currentLimits() const;

    Dependencies dependencies_;
    std::optional<std::string> ownBundleIdentifier_;
    LogSink log_;

    std::weak_ptr<ClipboardIngestionSink> appState_;
    std::unique_ptr<ScheduledTask> firstPass_;
    std::unique_ptr<ScheduledTask> timer_;
    std::shared_ptr<IngestionJob> ingestionTask_;
    std::uint64_t ingestionID_ = 0;
    std::optional<PendingIngestion> pendingIngestion_;
    std::int64_t lastChangeCount_ = 0;
    // The last pass met a read still on its way and runs again once it is in.
    bool awaitingRead_ = false;
    // Whose copy the waiting pass reads, for the line that says it was given up.
    std::optional<std::string> awaitingSource_;
    // The change count when the end of the program asked for the last captures.
    std::optional<std::int64_t> finishingAt_;
    Date nextMaintenanceAt_;

    // The content hash of the last write under ignore or ingestOnce and when it was
    // made (monotonic seconds): a clipboard manager that takes the clipboard over right
    // after such a write offers the same content again under another owner.
    struct OwnWrite {
        std::string contentHash;
        double at = 0;
    };
    std::optional<OwnWrite> lastOwnWrite_;
    // The missing PDF module is named in the log at the first PDF copy only.
    bool loggedMissingPDFModule_ = false;

    // Lets callbacks that outlive a call find out whether the coordinator still exists.
    std::shared_ptr<ClipboardCoordinator*> lifetime_;
};

} // namespace tavrilune
