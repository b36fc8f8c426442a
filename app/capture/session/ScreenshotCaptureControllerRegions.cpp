#include <algorithm>
#include <cerrno>
#include <exception>
#include <span>
#include <utility>

#include "app/capture/session/CaptureFrames.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/state/AppState.h"
#include "core/capture/ScreenshotRegionMemory.h"
#include "core/capture/ScreenshotSnapshotStore.h"
#include "core/support/FileErrorText.h"
#include "core/support/PNGEncoder.h"

// The session's side of the region memory: every confirmed region is remembered, with
// the frozen screen when the user keeps screens, edits are written back into its entry,
// and the region keys step back through the entries.
namespace tavrilune {

namespace {

constexpr const char* kNoRegionsText = "暂无历史截图区域";
constexpr const char* kRestoringScreenText = "正在还原屏幕…";
constexpr const char* kNoBaselineText = "无法恢复本次截图画面";
constexpr const char* kSnapshotUnavailableText = "屏幕快照不可用，已恢复选区";
constexpr const char* kNoScreenText = "无法确定历史截图所在屏幕";
constexpr const char* kRegionOffScreenText = "历史区域已超出当前屏幕";
constexpr const char* kSnapshotWriteFailedPrefix = "屏幕快照保存失败：";

bool hasArea(const ScreenshotRect& frame) { return frame.width > 0 && frame.height > 0; }

// A region carried onto its own frame stays exactly as it was: the proportional formula
// would move it by a rounding error, and regions are told apart by exact equality.
ScreenshotRect carried(const ScreenshotRect& rect, const ScreenshotRect& from, const ScreenshotRect& to) {
    if (from.standardized() == to.standardized()) {
        return rect.standardized();
    }
    return ScreenshotScreenMapping::map(rect, from, to);
}

// The screen as a PNG, or the reason it cannot be written; the store writes it whole or
// not at all.
std::optional<std::string> writeSnapshot(ScreenshotSnapshotStore& store, const QImage& screen,
                                         const std::string& fileName) {
    try {
        // Four bytes a pixel leave no padding at the end of a row.
        const QImage rgba = screen.convertToFormat(QImage::Format_RGBA8888);
        const std::optional<std::vector<std::uint8_t>> png = PNGEncoder::encodeRGBAInBands(
            std::span(rgba.constBits(), static_cast<std::size_t>(rgba.sizeInBytes())),
            static_cast<std::uint32_t>(rgba.width()), static_cast<std::uint32_t>(rgba.height()), {});
        if (!png) {
            throw ScreenshotSnapshotStoreError(ScreenshotSnapshotStoreError::Case::encodeFailed);
        }
        store.write(*png, fileName);
        return std::nullopt;
    } catch (const ScreenshotSnapshotStoreError& error) {
        return error.description();
    } catch (const FileSystemError& error) {
        return fileErrorText(error.errorNumber());
    } catch (const std::exception&) {
        return fileErrorText(EIO);
    }
}

// The stored screen decoded, or nothing for a missing, refused or unreadable file.
std::optional<QImage> readSnapshot(ScreenshotSnapshotStore& store, const std::string& fileName) {
    const std::optional<std::vector<std::uint8_t>> data = store.image(fileName);
    if (!data) {
        return std::nullopt;
    }
    QImage image = QImage::fromData(data->data(), static_cast<int>(data->size()), "PNG");
    return image.isNull() ? std::nullopt : std::optional(std::move(image));
}

} // namespace

void ScreenshotCaptureController::removeSnapshotFiles(std::vector<std::string> fileNames) {
    const auto appState = state();
    if (!appState) {
        return;
    }
    // A settings update the store refused leaves its names in use: those files stay.
    const std::vector<std::string> referenced = appState->settings().recentScreenshotRegions.snapshotFileNames();
    std::erase_if(fileNames, [&](const std::string& name) {
        return std::find(referenced.begin(), referenced.end(), name) != referenced.end();
    });
    if (fileNames.empty()) {
        return;
    }
    deps_.runDetached([store = appState->sharedScreenshotSnapshotStore(), fileNames = std::move(fileNames)] {
        store->remove(fileNames);
    });
}

void ScreenshotCaptureController::rememberSelection(const ScreenshotRect& selection) {
    const auto appState = state();
    if (!appState) {
        return;
    }
    activeRegionEntryID_.reset();
    if (!ScreenshotSelectionPolicy::isValidSelection(selection)) {
        return;
    }
    std::vector<std::string> dropped;
    std::optional<std::string> frontID;
    appState->updateSettings([&](AppSettings& settings) {
        ScreenshotRegionMemory& memory = settings.recentScreenshotRegions;
        dropped = memory.remember(selection, *deps_.uuids);
        if (!memory.entries.empty()) {
            frontID = memory.entries.front().id;
        }
    });
    removeSnapshotFiles(std::move(dropped));
    // Nothing is active when the store refused the update.
    if (!frontID || !appState->settings().recentScreenshotRegions.entry(*frontID)) {
        return;
    }
    activeRegionEntryID_ = frontID;
    if (appState->settings().rememberScreenshotScreen) {
        attachCurrentScreenSnapshot(*frontID);
    }
}

void ScreenshotCaptureController::attachCurrentScreenSnapshot(const std::string& entryID) {
    const auto appState = state();
    if (!appState || !appState->settings().rememberScreenshotScreen || !screenImage_ || !hasArea(screenFrame_)) {
        return;
    }
    const std::string fileName = newID().uuidString() + ".png";
    ScreenshotScreenSnapshot snapshot =
        ScreenshotScreenSnapshot::make({fileName, screenFrame_, currentDisplayUUID_, document_->annotations()});
    std::optional<std::string> replaced;
    appState->updateSettings([&](AppSettings& settings) {
        replaced = settings.recentScreenshotRegions.setSnapshot(std::move(snapshot), entryID);
    });
    if (replaced) {
        removeSnapshotFiles({*replaced});
    }
    const auto entry = appState->settings().recentScreenshotRegions.entry(entryID);
    if (!entry || !entry->snapshot || entry->snapshot->imageFileName != fileName) {
        return;
    }
    pendingSnapshotImages_[fileName] = *screenImage_;
    deps_.runDetached([this, alive = alive_, executor = deps_.mainExecutor,
                       store = appState->sharedScreenshotSnapshotStore(), image = *screenImage_, entryID, fileName] {
        std::optional<std::string> error = writeSnapshot(*store, image, fileName);
        executor->post([this, alive, entryID, fileName, error = std::move(error)]() mutable {
            if (*alive) {
                finishSnapshotWrite(entryID, fileName, std::move(error));
            }
        });
    });
}

// The memory may have moved on while the file was written: a file no longer named by
// its entry goes again, written or not.
void ScreenshotCaptureController::finishSnapshotWrite(const std::string& entryID, const std::string& fileName,
                                                      std::optional<std::string> error) {
    pendingSnapshotImages_.erase(fileName);
    const auto appState = state();
    if (!appState) {
        return;
    }
    const AppSettings& settings = appState->settings();
    const auto entry = settings.recentScreenshotRegions.entry(entryID);
    if (!entry || !entry->snapshot || entry->snapshot->imageFileName != fileName ||
        !settings.rememberScreenshotScreen) {
        removeSnapshotFiles({fileName});
        return;
    }
    if (!error) {
        return;
    }
    appState->updateSettings([&](AppSettings& next) {
        const auto current = next.recentScreenshotRegions.entry(entryID);
        if (current && current->snapshot && current->snapshot->imageFileName == fileName) {
            (void)next.recentScreenshotRegions.removeSnapshot(entryID);
        }
    });
    removeSnapshotFiles({fileName});
    if (phase_ != CaptureInteractionState::idle) {
        setStatusMessage(kSnapshotWriteFailedPrefix + *error);
    }
}

void ScreenshotCaptureController::persistActiveRegionState() {
    const auto appState = state();
    if (!appState || !activeRegionEntryID_ || !selection_->rect()) {
        return;
    }
    const std::string id = *activeRegionEntryID_;
    const auto entry = appState->settings().recentScreenshotRegions.entry(id);
    if (!entry) {
        return;
    }
    // An entry keeps its region in the coordinates of its own snapshot's screen.
    const ScreenshotRect region = entry->snapshot
                                      ? carried(*selection_->rect(), screenFrame_, entry->snapshot->screenFrame)
                                      : *selection_->rect();
    if (entry->selection == region.standardized() &&
        (!entry->snapshot || entry->snapshot->annotations == document_->annotations())) {
        return;
    }
    std::vector<std::string> dropped;
    appState->updateSettings([&](AppSettings& settings) {
        dropped = settings.recentScreenshotRegions.updateEntry(id, region, document_->annotations());
    });
    removeSnapshotFiles(std::move(dropped));
}

bool ScreenshotCaptureController::canRestoreRememberedRegion() const {
    if (dragSession_ || isPickingColor_ || recognition_->presented() || recording_->popoverShown()) {
        return false;
    }
    return phase_ == CaptureInteractionState::selecting ||
           (phase_ == CaptureInteractionState::annotating && !document_->draftAnnotation() && !document_->textDraft());
}

void ScreenshotCaptureController::restoreRememberedRegion(int delta) {
    if (!canRestoreRememberedRegion()) {
        return;
    }
    persistActiveRegionState();
    const auto appState = state();
    if (!appState) {
        return;
    }
    const AppSettings& settings = appState->settings();
    const std::optional<ScreenshotRegionMemoryEntry> entry =
        settings.recentScreenshotRegions.cycleEntry(regionHistoryIndex_, delta);
    if (!entry) {
        setStatusMessage(kNoRegionsText);
        return;
    }
    const QUuid restoreID = QUuid::createUuid();
    snapshotRestoreID_ = restoreID;
    if (!settings.rememberScreenshotScreen || !entry->snapshot) {
        (void)restorePlainRegion(*entry);
        return;
    }
    const ScreenshotScreenSnapshot& snapshot = *entry->snapshot;
    setStatusMessage(kRestoringScreenText);
    if (const auto pending = pendingSnapshotImages_.find(snapshot.imageFileName);
        pending != pendingSnapshotImages_.end()) {
        (void)applyScreenContext(pending->second, snapshot.screenFrame, snapshot.displayUUID, entry->selection,
                                 snapshot.annotations, entry->id);
        return;
    }
    isRestoringSnapshot_ = true;
    deps_.runDetached([this, alive = alive_, executor = deps_.mainExecutor,
                       store = appState->sharedScreenshotSnapshotStore(), restoreID, entry = *entry] {
        std::optional<QImage> image = readSnapshot(*store, entry.snapshot->imageFileName);
        executor->post([this, alive, restoreID, entry, image = std::move(image)]() mutable {
            if (*alive) {
                applyRecalledImage(restoreID, entry, std::move(image));
            }
        });
    });
}

void ScreenshotCaptureController::applyRecalledImage(const QUuid& restoreID, const ScreenshotRegionMemoryEntry& entry,
                                                     std::optional<QImage> image) {
    // A newer recall, a new capture or the end of the session came in between.
    if (snapshotRestoreID_ != restoreID) {
        return;
    }
    if (!image) {
        removeBrokenSnapshotAndRestoreRegion(entry);
        return;
    }
    const ScreenshotScreenSnapshot& snapshot = *entry.snapshot;
    (void)applyScreenContext(*image, snapshot.screenFrame, snapshot.displayUUID, entry.selection, snapshot.annotations,
                             entry.id);
}

bool ScreenshotCaptureController::restorePlainRegion(const ScreenshotRegionMemoryEntry& entry) {
    if (!baselineScreenImage_ || !hasArea(baselineScreenFrame_)) {
        isRestoringSnapshot_ = false;
        setStatusMessage(kNoBaselineText);
        return false;
    }
    return applyScreenContext(*baselineScreenImage_, baselineScreenFrame_, baselineDisplayUUID_, entry.selection, {},
                              entry.id);
}

void ScreenshotCaptureController::removeBrokenSnapshotAndRestoreRegion(const ScreenshotRegionMemoryEntry& entry) {
    const auto appState = state();
    if (!appState || !entry.snapshot) {
        (void)restorePlainRegion(entry);
        return;
    }
    const std::string fileName = entry.snapshot->imageFileName;
    appState->updateSettings([&](AppSettings& settings) {
        const auto current = settings.recentScreenshotRegions.entry(entry.id);
        if (current && current->snapshot && current->snapshot->imageFileName == fileName) {
            (void)settings.recentScreenshotRegions.removeSnapshot(entry.id);
        }
    });
    removeSnapshotFiles({fileName});
    ScreenshotRegionMemoryEntry bare = entry;
    bare.snapshot.reset();
    if (restorePlainRegion(bare)) {
        setStatusMessage(kSnapshotUnavailableText);
    }
}

bool ScreenshotCaptureController::applyScreenContext(const QImage& image, const ScreenshotRect& sourceFrame,
                                                     const std::optional<std::string>& displayUUID,
                                                     const ScreenshotRect& selection,
                                                     std::vector<ScreenshotAnnotation> annotations,
                                                     const std::string& entryID) {
    isRestoringSnapshot_ = false;
    // The display the screen was taken on, else the overlay's, the main or the first.
    const std::vector<CaptureScreen> screens = deps_.grabber->screens();
    const CaptureScreen* target = nullptr;
    if (displayUUID) {
        for (const CaptureScreen& screen : screens) {
            if (deps_.grabber->displayUUID(screen) == displayUUID) {
                target = &screen;
                break;
            }
        }
    }
    std::vector<std::uintptr_t> fallbacks{sessionScreen_.id};
    if (const auto main = deps_.desktop->mainScreen()) {
        fallbacks.push_back(main->id);
    }
    for (const std::uintptr_t id : fallbacks) {
        if (target != nullptr) {
            break;
        }
        const auto found = std::find_if(screens.begin(), screens.end(),
                                        [id](const CaptureScreen& screen) { return screen.screen.id == id; });
        target = found != screens.end() ? &*found : nullptr;
    }
    if (target == nullptr && !screens.empty()) {
        target = &screens.front();
    }
    if (target == nullptr) {
        setStatusMessage(kNoScreenText);
        return false;
    }
    const ScreenshotRect frame = rectOf(target->screen.frame);
    const ScreenshotRect region = ScreenshotSelectionPolicy::clamp(carried(selection, sourceFrame, frame), frame);
    if (!ScreenshotSelectionPolicy::isValidSelection(region)) {
        setStatusMessage(kRegionOffScreenText);
        return false;
    }

    invalidateOCRCache();
    const bool moved = !(target->screen == sessionScreen_);
    screenImage_ = image;
    screenFrame_ = frame;
    sessionScreen_ = target->screen;
    Q_EMIT screenFrameChanged();
    currentDisplayUUID_ = deps_.grabber->displayUUID(*target);
    document_->moveToDisplay(ScreenshotDisplayProfile::key(frame.width, frame.height, target->screen.backingScale));
    {
        // The overlay stretches the picture over the screen; this says how big it is there.
        QImage preview = image;
        preview.setDevicePixelRatio(image.width() / frame.width);
        setScreenPreviewImage(std::move(preview));
    }
    document_->setMosaicPreviewImage(std::nullopt);
    windowCandidates_.clear();
    windows_.clear();
    selection_->setRect(region);
    selection_->setDraft(std::nullopt);
    selection_->setHoverWindow(std::nullopt);
    resetUIElementRecognition();
    beginAnnotating(std::move(annotations));
    activeRegionEntryID_ = entryID;
    if (moved && panelOpen_) {
        deps_.panel->open(sessionScreen_);
    }
    applyCursor({}, false);
    setStatusMessage(std::nullopt);
    if (shouldOpenOCRAfterSelection_) {
        shouldOpenOCRAfterSelection_ = false;
        toggleOCR();
    }
    return true;
}

} // namespace tavrilune
