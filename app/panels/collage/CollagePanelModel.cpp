#include "app/panels/collage/CollagePanelModel.h"

#include <cerrno>
#include <exception>
#include <utility>

#include <fmt/format.h>

#include <QPointer>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/collage/CollageQmlValues.h"
#include "app/state/AppState.h"
#include "app/state/CancellationCheck.h"
#include "app/state/DetachedAwait.h"
#include "core/support/FileErrorText.h"

namespace tavrilune {

namespace {

constexpr std::string_view kRenderFailed = "合成失败，请重试";
constexpr std::string_view kCopiedPrefix = "已复制到剪贴板（";
constexpr std::string_view kClipboardWriteFailed = "无法写入系统剪贴板";
constexpr std::string_view kExportTitle = "导出拼图";
constexpr std::string_view kExportedPrefix = "已导出 ";
constexpr std::string_view kExportFailedPrefix = "导出失败：";

void logFailure(std::string_view message) {
    DiagnosticLogger::log(DiagnosticLogLevel::warn, DiagnosticLogCategory::panel, message);
}

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown";
    }
}

} // namespace

CollagePanelModel::CollagePanelModel(Dependencies dependencies, Callbacks callbacks, QObject* parent)
    : QObject(parent),
      dependencies_(std::move(dependencies)),
      callbacks_(std::move(callbacks)),
      selectedTemplateID_(CollageTemplateCatalog::defaultTemplate().id) {
    for (auto changed : {&CollagePanelModel::slotImagesChanged, &CollagePanelModel::selectedTemplateIDChanged,
                         &CollagePanelModel::imageRecordsChanged}) {
        connect(this, changed, this, &CollagePanelModel::fillStateChanged);
    }
    for (auto changed : {&CollagePanelModel::selectedTemplateIDChanged, &CollagePanelModel::collageStyleChanged}) {
        connect(this, changed, this, &CollagePanelModel::canvasLayoutChanged);
    }
    connect(this, &CollagePanelModel::selectedTemplateIDChanged, this, &CollagePanelModel::templatesForAspectChanged);
    // The list follows the history while the panel shows.
    connect(&dependencies_.appState, &AppState::historyRevisionChanged, this, [this] {
        if (isPanelVisible_) {
            reloadImagePage();
        }
    });
    // The template grid follows the favourites, and nothing else of the settings.
    connect(&dependencies_.appState, &AppState::settingsChanged, this,
            [this, favorites = dependencies_.appState.settings().favoriteCollageTemplateIDs]() mutable {
                const std::vector<std::string>& now = dependencies_.appState.settings().favoriteCollageTemplateIDs;
                if (now != favorites) {
                    favorites = now;
                    Q_EMIT templatesForAspectChanged();
                }
            });
}

CollagePanelModel::~CollagePanelModel() {
    cancelRender();
    cancelImageReload();
    for (const std::unique_ptr<DialogHandle>* dialog : {&saveDialog_, &colorDialog_, &backgroundDialog_}) {
        if (*dialog) {
            (*dialog)->reject();
        }
    }
}

CollageTemplate CollagePanelModel::currentTemplate() const {
    return CollageTemplateCatalog::templateWithID(selectedTemplateID_)
        .value_or(CollageTemplateCatalog::defaultTemplate());
}

std::string CollagePanelModel::exportPixelLabel() const {
    const CollageExportSize::PixelSize size = CollageExportSize::pixelSize(currentTemplate().aspect, exportScale_);
    return fmt::format("{} × {}", size.width, size.height);
}

void CollagePanelModel::setSelectedTemplateID(std::string id) {
    if (id == selectedTemplateID_) {
        return;
    }
    const std::string label = exportPixelLabel();
    selectedTemplateID_ = std::move(id);
    Q_EMIT selectedTemplateIDChanged();
    // Another template of the same canvas ratio keeps the size.
    if (exportPixelLabel() != label) {
        Q_EMIT exportPixelLabelChanged();
    }
    const int count = slotCount();
    setSlotImages(CollageFillPolicy::reassignForTemplateChange(slotImages_, count));
    setSlotPlacements(CollageFillPolicy::reassignPlacementsForTemplateChange(slotPlacements_, count));
    if (selectedSlotID_ && *selectedSlotID_ >= count) {
        setSelectedSlotID(std::nullopt);
    }
    persistCollagePreferences();
}

void CollagePanelModel::setSlotImages(std::map<int, CollageSlotImage> images) {
    publish(slotImages_, std::move(images), &CollagePanelModel::slotImagesChanged);
}

void CollagePanelModel::setSlotPlacements(std::map<int, CollageImagePlacement> placements) {
    publish(slotPlacements_, std::move(placements), &CollagePanelModel::slotPlacementsChanged);
}

void CollagePanelModel::setSelectedSlotID(std::optional<int> slot) {
    publish(selectedSlotID_, slot, &CollagePanelModel::selectedSlotIDChanged);
}

void CollagePanelModel::setDragOverSlotID(std::optional<int> slot) {
    publish(dragOverSlotID_, slot, &CollagePanelModel::dragOverSlotIDChanged);
}

void CollagePanelModel::setExportScale(CollageExportScale scale) {
    if (publish(exportScale_, scale, &CollagePanelModel::exportScaleChanged)) {
        Q_EMIT exportPixelLabelChanged();
        persistCollagePreferences();
    }
}

void CollagePanelModel::setExportScaleValue(int scale) {
    if (const auto known = fromIntegerRawValue<CollageExportScale>(scale)) {
        setExportScale(*known);
    }
}

void CollagePanelModel::setCollageStyle(CollageStyle style) {
    if (publish(collageStyle_, std::move(style), &CollagePanelModel::collageStyleChanged)) {
        persistCollagePreferences();
    }
}

void CollagePanelModel::setPanelVisible(bool visible) {
    if (!visible) {
        cancelRender();
        cancelImageReload();
        setSpacePressed(false);
        viewportPanBase_.reset();
        viewportPinchBase_.reset();
        setDragOverSlotID(std::nullopt);
    }
    if (!publish(isPanelVisible_, visible, &CollagePanelModel::isPanelVisibleChanged) || !visible) {
        return;
    }
    loadCollagePreferencesIfNeeded();
    reloadImagePage();
}

void CollagePanelModel::setSpacePressed(bool pressed) {
    // Letting go of the key ends a Space-drag: the next one starts where this one got to.
    if (!pressed) {
        viewportPanBase_.reset();
    }
    publish(isSpacePressed_, pressed, &CollagePanelModel::isSpacePressedChanged);
}

void CollagePanelModel::setRendering(bool rendering) {
    publish(isRendering_, rendering, &CollagePanelModel::isRenderingChanged);
}

void CollagePanelModel::setStatusMessage(std::optional<std::string> message) {
    publish(statusMessage_, std::move(message), &CollagePanelModel::statusMessageChanged);
}

CollageRenderSnapshot CollagePanelModel::makeSnapshot() const {
    CollageRenderSnapshot snapshot;
    snapshot.collageTemplate = currentTemplate();
    const int slotCount = static_cast<int>(snapshot.collageTemplate.slots.size());
    for (const auto& [slot, image] : slotImages_) {
        if (slot >= 0 && slot < slotCount) {
            snapshot.imagePaths.emplace(slot, image.path);
        }
    }
    snapshot.placements = slotPlacements_;
    snapshot.style = collageStyle_;
    snapshot.backgroundImagePath = collageStyle_.backgroundImagePath;
    snapshot.scale = exportScale_;
    return snapshot;
}

void CollagePanelModel::renderCollage(std::function<void(PNGBytes)> onSuccess) {
    if (isRendering_) {
        return;
    }
    setRendering(true);
    setStatusMessage(std::nullopt);
    CollageRenderSnapshot snapshot = makeSnapshot();
    cancelRender();
    renderTask_.emplace();
    (void)runRender(std::move(snapshot), *renderTask_, std::move(onSuccess));
}

QCoro::Task<> CollagePanelModel::runRender(CollageRenderSnapshot snapshot, std::stop_source stop,
                                           std::function<void(PNGBytes)> onSuccess) {
    const QPointer<CollagePanelModel> self(this);
    // The job fans its decodes and the encoder's bands out to the same pool it runs on.
    std::function<std::optional<PNGBytes>()> job = [snapshot = std::move(snapshot), images = dependencies_.images,
                                                    token = stop.get_token(),
                                                    pieces = ParallelPieces(dependencies_.runDetached)] {
        return CollageRenderJob::run(snapshot, images, token, pieces);
    };
    auto rendering =
        awaitDetached<std::optional<PNGBytes>>(dependencies_.runDetached, dependencies_.mainExecutor, std::move(job));
    PersistenceResult<std::optional<PNGBytes>> result = co_await rendering;
    if (!self) {
        co_return;
    }
    // Idle again before anything else happens, whatever the job's outcome.
    renderTask_.reset();
    setRendering(false);
    if (stop.stop_requested()) {
        co_return;
    }
    if (!result.succeeded()) {
        if (isCancellation(result.error())) {
            co_return;
        }
        logFailure("collage render failed error=" + describe(result.error()));
        showStatus(std::string(kRenderFailed));
        co_return;
    }
    std::optional<PNGBytes> png = std::move(result).value();
    if (!png) {
        logFailure("collage render failed error=no-image");
        showStatus(std::string(kRenderFailed));
        co_return;
    }
    onSuccess(std::move(*png));
}

void CollagePanelModel::cancelRender() {
    if (renderTask_) {
        renderTask_->request_stop();
    }
}

void CollagePanelModel::copyCollage() {
    renderCollage([self = QPointer<CollagePanelModel>(this)](PNGBytes png) {
        if (self) {
            self->deliverToClipboard(png);
        }
    });
}

void CollagePanelModel::deliverToClipboard(const PNGBytes& png) {
    const bool written =
        dependencies_.clipboard.writePNG(png, ClipboardWritePolicy::ingestOnce(ClipboardPayload::image(png, "png")));
    if (!written) {
        logFailure("collage copy failed");
        showStatus(std::string(kClipboardWriteFailed));
        return;
    }
    // The size as the header shows it now, though the scale may have changed meanwhile.
    showStatus(std::string(kCopiedPrefix) + exportPixelLabel() + "）");
}

void CollagePanelModel::exportCollage() {
    SaveFileRequest request;
    request.title = std::string(kExportTitle);
    request.message = "将拼图保存为 PNG（" + exportPixelLabel() + "）";
    request.proposedName = defaultExportFileName();
    request.filter = FileTypeFilter{"PNG 图片", {"png"}};
    request.defaultSuffix = "png";
    request.modality = dialogWindow_ ? DialogModality::windowModal(*dialogWindow_) : DialogModality::freeStanding();
    saveDialog_ = dependencies_.fileDialogs->save(
        std::move(request), [self = QPointer<CollagePanelModel>(this)](std::optional<std::filesystem::path> chosen) {
            if (!self || !chosen) {
                return;
            }
            self->renderCollage([self, path = *chosen](PNGBytes png) {
                if (self) {
                    (void)self->writeExport(path, std::move(png));
                }
            });
        });
}

QCoro::Task<> CollagePanelModel::writeExport(std::filesystem::path path, PNGBytes png) {
    const QPointer<CollagePanelModel> self(this);
    std::function<void()> job = [files = dependencies_.fileSystem, path, png = std::move(png)] {
        files->writeUserFile(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    };
    auto writing = awaitDetached<void>(dependencies_.runDetached, dependencies_.mainExecutor, std::move(job));
    const PersistenceResult<void> written = co_await writing;
    if (!self) {
        co_return;
    }
    if (written.succeeded()) {
        showStatus(std::string(kExportedPrefix) + path.filename().string());
        co_return;
    }
    logFailure("collage export failed error=" + describe(written.error()));
    // The file system's own errors carry the cause the user can act on.
    int errorNumber = EIO;
    try {
        std::rethrow_exception(written.error());
    } catch (const FileSystemError& error) {
        errorNumber = error.errorNumber();
    } catch (...) {
    }
    showStatus(std::string(kExportFailedPrefix) + fileErrorText(errorNumber));
}

std::string CollagePanelModel::defaultExportFileName() const {
    const Calendar::DateComponents now = dependencies_.calendar.components(dependencies_.clock->now());
    return fmt::format("拼图-{:04}{:02}{:02}-{:02}{:02}{:02}.png", now.year, now.month, now.day, now.hour, now.minute,
                       now.second);
}

void CollagePanelModel::showStatus(std::string message) {
    statusTimers_.remove_if([](const StatusTimer& timer) { return *timer.fired; });
    setStatusMessage(message);
    auto fired = std::make_shared<bool>(false);
    auto task = dependencies_.scheduler->schedule(statusSeconds, [this, fired, message = std::move(message)] {
        *fired = true;
        if (statusMessage_ == message) {
            setStatusMessage(std::nullopt);
        }
    });
    statusTimers_.push_back(StatusTimer{std::move(fired), std::move(task)});
}

void CollagePanelModel::assign(CollageSlotImage image, int slot) {
    std::map<int, CollageSlotImage> images = slotImages_;
    images.insert_or_assign(slot, std::move(image));
    std::map<int, CollageImagePlacement> placements = slotPlacements_;
    placements.insert_or_assign(slot, CollageImagePlacement::identity());
    setSlotImages(std::move(images));
    setSlotPlacements(std::move(placements));
    setSelectedSlotID(slot);
    setDragOverSlotID(std::nullopt);
}

void CollagePanelModel::assign(const QString& recordID, const QString& path, int slot) {
    assign(CollageSlotImage{Uuid::fromString(recordID.toStdString()), path.toStdString()}, slot);
}

void CollagePanelModel::swapSlots(int a, int b) {
    if (a == b) {
        return;
    }
    setSlotImages(CollageFillPolicy::swapped(slotImages_, a, b));
    setSlotPlacements(CollageFillPolicy::swapped(slotPlacements_, a, b));
    setSelectedSlotID(b);
}

QVariantMap CollagePanelModel::slotImagesValue() const {
    QVariantMap value;
    for (const auto& [slot, image] : slotImages_) {
        value.insert(QString::number(slot),
                     QVariantMap{{QStringLiteral("recordID"),
                                  image.recordID ? QString::fromStdString(image.recordID->uuidString()) : QString()},
                                 {QStringLiteral("path"), QString::fromStdString(image.path)}});
    }
    return value;
}

QVariantMap CollagePanelModel::slotPlacementsValue() const {
    QVariantMap value;
    for (const auto& [slot, placement] : slotPlacements_) {
        value.insert(QString::number(slot), QVariantMap{{QStringLiteral("zoom"), placement.zoom},
                                                        {QStringLiteral("offsetX"), placement.offsetX},
                                                        {QStringLiteral("offsetY"), placement.offsetY}});
    }
    return value;
}

QVariantMap CollagePanelModel::collageStyleValue() const { return CollageQmlValues::styleValue(collageStyle_); }

} // namespace tavrilune
