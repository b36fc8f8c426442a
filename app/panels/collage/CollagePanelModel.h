#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include "app/panels/collage/CollageRenderJob.h"
#include "app/platform/FileDialogs.h"
#include "app/platform/Scheduler.h"
#include "core/collage/CollageLayout.h"
#include "core/collage/CollageStyle.h"
#include "core/collage/CollageTemplate.h"
#include "core/support/Calendar.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/MainExecutor.h"

namespace tavrilune {

class ClipboardCoordinator;

// The collage panel's state and the commands that deliver a collage: render it off the
// main thread, copy it to the clipboard (and so into the history) or save it to a file,
// and a status line that clears itself. One render runs at a time; requests made while
// it runs are dropped. Hiding the panel or destroying the model cancels the render
// without a word. Main thread only.
class CollagePanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel's content factory")

    Q_PROPERTY(QString selectedTemplateID READ selectedTemplateIDText NOTIFY selectedTemplateIDChanged)
    // Slot id (as text) → {recordID (text, empty for none), path}.
    Q_PROPERTY(QVariantMap slotImages READ slotImagesValue NOTIFY slotImagesChanged)
    // Slot id (as text) → {zoom, offsetX, offsetY}.
    Q_PROPERTY(QVariantMap slotPlacements READ slotPlacementsValue NOTIFY slotPlacementsChanged)
    // -1 for none.
    Q_PROPERTY(int selectedSlotID READ selectedSlotIDValue NOTIFY selectedSlotIDChanged)
    Q_PROPERTY(int dragOverSlotID READ dragOverSlotIDValue NOTIFY dragOverSlotIDChanged)
    // 1, 2 or 3.
    Q_PROPERTY(int exportScale READ exportScaleValue NOTIFY exportScaleChanged)
    // The lengths, borderColor and backgroundColor (colours) and backgroundImagePath
    // (empty for none).
    Q_PROPERTY(QVariantMap collageStyle READ collageStyleValue NOTIFY collageStyleChanged)
    Q_PROPERTY(bool isRendering READ isRendering NOTIFY isRenderingChanged)
    // Empty while there is none.
    Q_PROPERTY(QString statusMessage READ statusMessageText NOTIFY statusMessageChanged)
    // "2160 × 2160": the export size of the current template at the current scale.
    Q_PROPERTY(QString exportPixelLabel READ exportPixelLabelText NOTIFY exportPixelLabelChanged)
    Q_PROPERTY(bool isPanelVisible READ isPanelVisible WRITE setPanelVisible NOTIFY isPanelVisibleChanged)

public:
    using PNGBytes = std::vector<std::uint8_t>;
    using DetachedRunner = std::function<void(std::function<void()>)>;

    struct Dependencies {
        ClipboardCoordinator& clipboard;
        std::shared_ptr<FileSystem> fileSystem;
        std::shared_ptr<FileDialogs> fileDialogs;
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<const Clock> clock;
        // The user's calendar: export names carry local time.
        Calendar calendar;
        std::shared_ptr<MainExecutor> mainExecutor;
        // The thread pool: renders and their pieces, and export writes, run there.
        DetachedRunner runDetached;
        // The preview cache's header read and decode in the program.
        CollageImageSource images;
    };

    static constexpr double statusSeconds = 2.2;

    explicit CollagePanelModel(Dependencies dependencies, QObject* parent = nullptr);
    // Cancels a running render and closes an open save dialog: nothing reaches the
    // clipboard or a file afterwards.
    ~CollagePanelModel() override;

    // ---- State
    const std::string& selectedTemplateID() const { return selectedTemplateID_; }
    // The catalogue's template of that id, else the default template.
    CollageTemplate currentTemplate() const;
    const std::map<int, CollageSlotImage>& slotImages() const { return slotImages_; }
    const std::map<int, CollageImagePlacement>& slotPlacements() const { return slotPlacements_; }
    std::optional<int> selectedSlotID() const { return selectedSlotID_; }
    std::optional<int> dragOverSlotID() const { return dragOverSlotID_; }
    CollageExportScale exportScale() const { return exportScale_; }
    const CollageStyle& collageStyle() const { return collageStyle_; }
    bool isRendering() const { return isRendering_; }
    const std::optional<std::string>& statusMessage() const { return statusMessage_; }
    std::string exportPixelLabel() const;
    bool isPanelVisible() const { return isPanelVisible_; }

    void setSelectedTemplateID(std::string id);
    void setSlotImages(std::map<int, CollageSlotImage> images);
    void setSlotPlacements(std::map<int, CollageImagePlacement> placements);
    void setSelectedSlotID(std::optional<int> slot);
    void setDragOverSlotID(std::optional<int> slot);
    void setExportScale(CollageExportScale scale);
    void setCollageStyle(CollageStyle style);
    // Hiding the panel is the view going away: a running render is cancelled.
    void setPanelVisible(bool visible);
    // The panel's window, over which the save dialog is window-modal.
    void setDialogWindow(QWindow* window) { dialogWindow_ = window; }

    // ---- Commands
    // Renders the current collage and hands the PNG to `onSuccess` on the main thread;
    // dropped while a render runs. A failed render shows "合成失败，请重试".
    void renderCollage(std::function<void(PNGBytes)> onSuccess);
    // Renders, then puts the PNG on the clipboard and into the history at once.
    Q_INVOKABLE void copyCollage();
    // Asks where to save first, then renders into that file. The dialog opens even
    // while a render runs; its render request is then dropped.
    Q_INVOKABLE void exportCollage();
    // "拼图-yyyyMMdd-HHmmss.png" in local time.
    std::string defaultExportFileName() const;
    // Shows `message` for 2.2 s, unless something else replaces it first.
    void showStatus(std::string message);
    // Puts the image into the slot, centred, and selects the slot.
    void assign(CollageSlotImage image, int slot);
    // Exchanges two slots' images and placements and selects `b`.
    Q_INVOKABLE void swapSlots(int a, int b);
    // Asks the running render to stop; the state turns idle once the job has ended.
    Q_INVOKABLE void cancelRender();

    Q_INVOKABLE void assign(const QString& recordID, const QString& path, int slot);

    // Property readers.
    QString selectedTemplateIDText() const { return QString::fromStdString(selectedTemplateID_); }
    QVariantMap slotImagesValue() const;
    QVariantMap slotPlacementsValue() const;
    int selectedSlotIDValue() const { return selectedSlotID_.value_or(-1); }
    int dragOverSlotIDValue() const { return dragOverSlotID_.value_or(-1); }
    int exportScaleValue() const { return rawValue(exportScale_); }
    QVariantMap collageStyleValue() const;
    QString statusMessageText() const { return QString::fromStdString(statusMessage_.value_or(std::string())); }
    QString exportPixelLabelText() const { return QString::fromStdString(exportPixelLabel()); }

Q_SIGNALS:
    void selectedTemplateIDChanged();
    void slotImagesChanged();
    void slotPlacementsChanged();
    void selectedSlotIDChanged();
    void dragOverSlotIDChanged();
    void exportScaleChanged();
    void collageStyleChanged();
    void isRenderingChanged();
    void statusMessageChanged();
    void exportPixelLabelChanged();
    void isPanelVisibleChanged();

private:
    CollageRenderSnapshot makeSnapshot() const;
    QCoro::Task<> runRender(CollageRenderSnapshot snapshot, std::stop_source stop,
                            std::function<void(PNGBytes)> onSuccess);
    void deliverToClipboard(const PNGBytes& png);
    // Writes off the main thread: a large file's sync may take a while.
    QCoro::Task<> writeExport(std::filesystem::path path, PNGBytes png);
    // Stores `value` and announces it when it differs; true when it did.
    template <typename T>
    bool publish(T& cell, T value, void (CollagePanelModel::*changed)());
    void setRendering(bool rendering);
    void setStatusMessage(std::optional<std::string> message);

    Dependencies dependencies_;
    std::string selectedTemplateID_;
    std::map<int, CollageSlotImage> slotImages_;
    std::map<int, CollageImagePlacement> slotPlacements_;
    std::optional<int> selectedSlotID_;
    std::optional<int> dragOverSlotID_;
    CollageExportScale exportScale_ = CollageExportScale::x2;
    CollageStyle collageStyle_;
    bool isRendering_ = false;
    // The running render's cancellation; none while idle.
    std::optional<std::stop_source> renderTask_;
    std::optional<std::string> statusMessage_;
    bool isPanelVisible_ = false;
    QPointer<QWindow> dialogWindow_;
    std::unique_ptr<DialogHandle> saveDialog_;

    // Status timers are never cancelled: each clears only its own text. Their handles
    // stay until they have fired (or the model goes, which stops them).
    struct StatusTimer {
        std::shared_ptr<bool> fired;
        std::unique_ptr<ScheduledTask> task;
    };
    std::list<StatusTimer> statusTimers_;
};

} // namespace tavrilune
