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
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include "app/panels/collage/CollageDrop.h"
#include "app/panels/collage/CollageRenderJob.h"
#include "app/platform/ColorDialogs.h"
#include "app/platform/FileDialogs.h"
#include "app/platform/KeyAdapter.h"
#include "app/platform/Scheduler.h"
#include "core/collage/CollageLayout.h"
#include "core/collage/CollageStyle.h"
#include "core/collage/CollageTemplate.h"
#include "core/model/ClipboardRecord.h"
#include "core/support/Calendar.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/MainExecutor.h"

namespace tavrilune {

class AppState;
class ClipboardCoordinator;

// The collage panel's state, from the template and the filled slots to the preview's
// viewport, and every command of the panel: the stored preferences copied in at the
// first show and written back when they change, the history's images listed while the
// panel shows, clicks and auto-fill, the keys, and delivering the collage (render off
// the main thread, copy to the clipboard and so into the history, or save to a file,
// with a status line that clears itself). One render runs at a time; requests made
// while it runs are dropped. Hiding the panel or destroying the model cancels the
// render and the image reload without a word. Main thread only.
class CollagePanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel's content factory")

    Q_PROPERTY(QString selectedTemplateID READ selectedTemplateIDText WRITE setSelectedTemplateIDText NOTIFY
                   selectedTemplateIDChanged FINAL)
    // The canvas ratio's id ("16x9"); choosing another keeps the layout.
    Q_PROPERTY(QString aspectSelection READ aspectSelectionText WRITE setAspectSelection NOTIFY
                   selectedTemplateIDChanged FINAL)
    // The canvas ratios in picker order: {value, title}.
    Q_PROPERTY(QVariantList aspectOptions READ aspectOptions CONSTANT FINAL)
    Q_PROPERTY(int slotCount READ slotCount NOTIFY selectedTemplateIDChanged FINAL)
    // Slot id (as text) → {recordID (text, empty for none), path}.
    Q_PROPERTY(QVariantMap slotImages READ slotImagesValue NOTIFY slotImagesChanged FINAL)
    // Slot id (as text) → {zoom, offsetX, offsetY}.
    Q_PROPERTY(QVariantMap slotPlacements READ slotPlacementsValue NOTIFY slotPlacementsChanged FINAL)
    // -1 for none.
    Q_PROPERTY(int selectedSlotID READ selectedSlotIDValue NOTIFY selectedSlotIDChanged FINAL)
    Q_PROPERTY(int dragOverSlotID READ dragOverSlotIDValue NOTIFY dragOverSlotIDChanged FINAL)
    // 1, 2 or 3.
    Q_PROPERTY(int exportScale READ exportScaleValue WRITE setExportScaleValue NOTIFY exportScaleChanged FINAL)
    // The lengths, borderColor and backgroundColor (colours) and backgroundImagePath
    // (empty for none).
    Q_PROPERTY(QVariantMap collageStyle READ collageStyleValue NOTIFY collageStyleChanged FINAL)
    Q_PROPERTY(bool isRendering READ isRendering NOTIFY isRenderingChanged FINAL)
    // Empty while there is none.
    Q_PROPERTY(QString statusMessage READ statusMessageText NOTIFY statusMessageChanged FINAL)
    // "2160 × 2160": the export size of the current template at the current scale.
    Q_PROPERTY(QString exportPixelLabel READ exportPixelLabelText NOTIFY exportPixelLabelChanged FINAL)
    Q_PROPERTY(bool isPanelVisible READ isPanelVisible WRITE setPanelVisible NOTIFY isPanelVisibleChanged FINAL)

    // The history's images in the source column, newest first: {recordID, path}.
    Q_PROPERTY(QVariantList imageRecords READ imageRecordsValue NOTIFY imageRecordsChanged FINAL)
    Q_PROPERTY(int filledSlotCount READ filledSlotCount NOTIFY fillStateChanged FINAL)
    // Record id → the smallest slot number (id + 1) holding an image of that record.
    Q_PROPERTY(QVariantMap slotNumberByRecordID READ slotNumberByRecordIDValue NOTIFY fillStateChanged FINAL)
    Q_PROPERTY(bool canAutoFill READ canAutoFill NOTIFY fillStateChanged FINAL)

    Q_PROPERTY(double viewportZoom READ viewportZoom NOTIFY viewportChanged FINAL)
    // The preview's translation in points.
    Q_PROPERTY(QPointF viewportOffset READ viewportOffset NOTIFY viewportChanged FINAL)
    // Whether the latest viewport change is to be animated: zoom steps and resets are,
    // unless the desktop asks for reduced motion; gestures never are.
    Q_PROPERTY(bool viewportAnimated READ viewportAnimated NOTIFY viewportChanged FINAL)
    Q_PROPERTY(bool isSpacePressed READ isSpacePressed NOTIFY isSpacePressedChanged FINAL)
    // The zoom as the percentage the zoom controls show.
    Q_PROPERTY(int viewportZoomPercent READ viewportZoomPercent NOTIFY viewportChanged FINAL)

    // The canvas column's size, which the canvas reports; the canvas's rectangle in it,
    // the preview scale and the slots laid out on the canvas follow from it.
    Q_PROPERTY(QSizeF canvasColumnSize READ canvasColumnSize WRITE setCanvasColumnSize NOTIFY canvasLayoutChanged FINAL)
    Q_PROPERTY(QRectF canvasRect READ canvasRect NOTIFY canvasLayoutChanged FINAL)
    Q_PROPERTY(double previewScale READ previewScale NOTIFY canvasLayoutChanged FINAL)
    // {id, x, y, width, height} in points from the canvas's top-left corner, in slot order.
    Q_PROPERTY(QVariantList laidOutSlots READ laidOutSlotsValue NOTIFY canvasLayoutChanged FINAL)

    // The templates of the current canvas ratio, favourites first: {id, title,
    // layoutTitle, aspect, isFavorite}.
    Q_PROPERTY(QVariantList templatesForAspect READ templatesForAspectValue NOTIFY templatesForAspectChanged FINAL)
    // {id, title, style} in the inspector's order.
    Q_PROPERTY(QVariantList stylePresets READ stylePresetsValue CONSTANT FINAL)
    // The preset whose look the style has (its background image aside); empty for none.
    Q_PROPERTY(QString matchedPresetID READ matchedPresetID NOTIFY collageStyleChanged FINAL)

public:
    using PNGBytes = std::vector<std::uint8_t>;
    using DetachedRunner = std::function<void(std::function<void()>)>;

    struct Dependencies {
        AppState& appState;
        ClipboardCoordinator& clipboard;
        std::shared_ptr<FileSystem> fileSystem;
        std::shared_ptr<FileDialogs> fileDialogs;
        std::shared_ptr<ColorDialogs> colorDialogs;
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

    // What the panel asks of the shell.
    struct Callbacks {
        std::function<void()> onClose;
    };

    static constexpr double statusSeconds = 2.2;
    // The history's images the source column lists, read this many at a time.
    static constexpr int imageListLimit = 300;
    static constexpr int imageListPageSize = 100;
    // The system's Caps Lock bit among device-independent modifier flags.
    static constexpr std::uint32_t capsLockFlag = 0x10000u;
    static constexpr double minViewportZoom = 0.2;
    static constexpr double maxViewportZoom = 5.0;

    CollagePanelModel(Dependencies dependencies, Callbacks callbacks = {}, QObject* parent = nullptr);
    // Cancels a running render and reload and closes an open save dialog: nothing
    // reaches the clipboard or a file afterwards.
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
    bool didLoadPreferences() const { return didLoadPreferences_; }
    const std::vector<ClipboardRecord>& pagedImageRecords() const { return pagedImageRecords_; }
    double viewportZoom() const { return viewportZoom_; }
    QPointF viewportOffset() const { return viewportOffset_; }
    bool viewportAnimated() const { return viewportAnimated_; }
    bool isSpacePressed() const { return isSpacePressed_; }
    int viewportZoomPercent() const;
    QSizeF canvasColumnSize() const { return canvasColumnSize_; }
    void setCanvasColumnSize(const QSizeF& size);
    QRectF canvasRect() const;
    double previewScale() const;
    // The slots on the canvas, in canvas points.
    std::vector<CollageLaidOutSlot> laidOutSlots() const;

    // Changing the template keeps the images of the slots it still has and writes the
    // preferences back; so do changes of the style and the scale.
    void setSelectedTemplateID(std::string id);
    void setSlotImages(std::map<int, CollageSlotImage> images);
    void setSlotPlacements(std::map<int, CollageImagePlacement> placements);
    void setSelectedSlotID(std::optional<int> slot);
    void setDragOverSlotID(std::optional<int> slot);
    void setExportScale(CollageExportScale scale);
    void setCollageStyle(CollageStyle style);
    // Showing copies the preferences in (the first time) and lists the history's
    // images. Hiding cancels the render and the reload, ends Space panning and forgets
    // gesture bases and the drag target.
    void setPanelVisible(bool visible);
    // Reported by the Space key tracker of the panel's window.
    void setSpacePressed(bool pressed);
    // The panel's window, over which dialogs are window-modal.
    void setDialogWindow(QWindow* window) { dialogWindow_ = window; }

    // ---- Derived values
    int slotCount() const;
    // The template's slots that hold an image.
    int filledSlotCount() const;
    std::map<Uuid, int> slotNumberByRecordID() const;
    // An empty slot and a listed image that no slot holds.
    bool canAutoFill() const;

    // ---- Preferences
    // Copies the stored style, scale and template in, once. A background image whose
    // file is gone is dropped and the style written back.
    void loadCollagePreferencesIfNeeded();
    // Writes style, scale and template back when they differ from what is stored.
    void persistCollagePreferences();

    // ---- Keys
    // The panel's key handler; true when the key is used up. `textInputFocused`: a
    // text field holds the keyboard, which then gets every key.
    bool handleKey(const KeyEvent& event, bool textInputFocused);

    // ---- Commands
    Q_INVOKABLE void close();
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
    // Empties one slot; the selection stays.
    Q_INVOKABLE void removeImage(int slot);
    // Zoom 1 and no offset, animated unless the desktop asks for reduced motion.
    Q_INVOKABLE void resetViewport();
    // The preview's zoom times `factor`, kept within 0.2 ... 5, animated as a reset is.
    Q_INVOKABLE void adjustViewportZoom(double factor);
    // A Space-drag of the preview: the offset where the drag began plus `translation`,
    // unbounded and unanimated, until the drag ends (or Space is let go).
    Q_INVOKABLE void panViewport(QPointF translation);
    Q_INVOKABLE void endViewportPan();
    // A Space-pinch of the preview: the zoom where the pinch began times `magnification`.
    Q_INVOKABLE void pinchViewport(double magnification);
    Q_INVOKABLE void endViewportPinch();

    // ---- Slots on the canvas
    // A negative id selects nothing.
    Q_INVOKABLE void selectSlot(int slot) { setSelectedSlotID(slot >= 0 ? std::optional(slot) : std::nullopt); }
    Q_INVOKABLE void setSlotPlacement(int slot, double zoom, double offsetX, double offsetY);
    // The selected slot's image, whole, centred in its slot; nothing when the slot is
    // empty or the image's size cannot be read.
    Q_INVOKABLE void fitSelectedSlot();
    // The selected slot's image centred, just covering its slot.
    Q_INVOKABLE void fillSelectedSlot();
    // Every slot emptied, and "已清空拼图".
    Q_INVOKABLE void clearSlots();
    // A drag over a slot (or leaving it); a leave clears only that slot's mark.
    Q_INVOKABLE void setDragTarget(int slot, bool isTarget);
    // What was dropped on a slot: another slot's handle swaps the two, a listed record
    // fills the slot, image files fill it and then the empty slots in order.
    void handleDrop(const std::vector<CollageDropPayload>& payloads, int slot);
    Q_INVOKABLE void dropOnSlot(const QList<QUrl>& urls, const QString& text, int slot);

    // ---- Inspector
    Q_INVOKABLE void toggleFavorite(const QString& templateID);
    // The preset's look, keeping the background image.
    Q_INVOKABLE void applyPreset(const QString& presetID);
    // The seamless look, keeping the background image.
    Q_INVOKABLE void resetStyle();
    // One of the five lengths, by its field name.
    Q_INVOKABLE void setStyleLength(const QString& field, double value);
    // "borderColor" or "backgroundColor".
    Q_INVOKABLE void setStyleColor(const QString& field, const QColor& color);
    // That field takes the named swatch's value exactly; an unknown name changes nothing.
    Q_INVOKABLE void setStyleSwatch(const QString& field, const QString& name);
    // Asks for any colour, opacity included, for that field.
    Q_INVOKABLE void chooseStyleColor(const QString& field, const QString& title);
    // Asks for one picture to lie behind the slots; its absolute path is kept.
    Q_INVOKABLE void pickBackgroundImage();
    Q_INVOKABLE void removeBackgroundImage();

    // Lists the history's newest images again (at most 300); a newer reload or a hide
    // stops it, and a stopped reload leaves the list as it was.
    void reloadImagePage();
    // A click on a listed image: the first empty slot takes it, else the selected (or
    // last) slot; the selection moves on to the next empty slot.
    void fillFromRecord(const ClipboardRecord& record);
    Q_INVOKABLE void fillFromRecord(const QString& recordID);
    // Fills every empty slot with the newest listed images that no slot holds yet.
    Q_INVOKABLE void autoFill();

    Q_INVOKABLE void assign(const QString& recordID, const QString& path, int slot);

    // Property readers and writers.
    QString selectedTemplateIDText() const { return QString::fromStdString(selectedTemplateID_); }
    void setSelectedTemplateIDText(const QString& id) { setSelectedTemplateID(id.toStdString()); }
    QString aspectSelectionText() const;
    void setAspectSelection(const QString& aspectID);
    static QVariantList aspectOptions();
    QVariantMap slotImagesValue() const;
    QVariantMap slotPlacementsValue() const;
    int selectedSlotIDValue() const { return selectedSlotID_.value_or(-1); }
    int dragOverSlotIDValue() const { return dragOverSlotID_.value_or(-1); }
    int exportScaleValue() const { return rawValue(exportScale_); }
    void setExportScaleValue(int scale);
    QVariantMap collageStyleValue() const;
    QString statusMessageText() const { return QString::fromStdString(statusMessage_.value_or(std::string())); }
    QString exportPixelLabelText() const { return QString::fromStdString(exportPixelLabel()); }
    QVariantList imageRecordsValue() const;
    QVariantMap slotNumberByRecordIDValue() const;
    QVariantList laidOutSlotsValue() const;
    QVariantList templatesForAspectValue() const;
    static QVariantList stylePresetsValue();
    QString matchedPresetID() const;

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
    void imageRecordsChanged();
    // The slots, the template or the listed images changed.
    void fillStateChanged();
    void viewportChanged();
    void isSpacePressedChanged();
    void canvasLayoutChanged();
    void templatesForAspectChanged();

private:
    CollageRenderSnapshot makeSnapshot() const;
    QCoro::Task<> runRender(CollageRenderSnapshot snapshot, std::stop_source stop,
                            std::function<void(PNGBytes)> onSuccess);
    void deliverToClipboard(const PNGBytes& png);
    // Writes off the main thread: a large file's sync may take a while.
    QCoro::Task<> writeExport(std::filesystem::path path, PNGBytes png);
    QCoro::Task<> loadImagePage(std::stop_source stop);
    void cancelImageReload();
    void setPagedImageRecords(std::vector<ClipboardRecord> records);
    // The Left and Right keys: the next slot that way, wrapping around.
    void stepSelection(int step);
    void setViewport(double zoom, QPointF offset, bool animated);
    // Whether the desktop lets the panel animate its small changes.
    static bool animates();
    // Exchanges two slots named by a drop; a slot the template lacks is ignored.
    bool swapFromDrop(int from, int to);
    bool fillFromDroppedRecord(const Uuid& id, int slot);
    void fillFromDroppedFiles(const std::vector<std::string>& paths, int slot);
    void editStyle(const std::function<void(CollageStyle&)>& change);
    // Stores `value` and announces it when it differs; true when it did.
    template <typename T>
    bool publish(T& cell, T value, void (CollagePanelModel::*changed)());
    void setRendering(bool rendering);
    void setStatusMessage(std::optional<std::string> message);

    Dependencies dependencies_;
    Callbacks callbacks_;
    std::string selectedTemplateID_;
    std::map<int, CollageSlotImage> slotImages_;
    std::map<int, CollageImagePlacement> slotPlacements_;
    std::optional<int> selectedSlotID_;
    std::optional<int> dragOverSlotID_;
    CollageExportScale exportScale_ = CollageExportScale::x2;
    CollageStyle collageStyle_;
    bool didLoadPreferences_ = false;
    // The load sets all three preferences before writing back once.
    bool isLoadingPreferences_ = false;
    bool isRendering_ = false;
    // The running render's cancellation; none while idle.
    std::optional<std::stop_source> renderTask_;
    std::optional<std::string> statusMessage_;
    bool isPanelVisible_ = false;
    std::vector<ClipboardRecord> pagedImageRecords_;
    // The running image reload's cancellation; none while none runs.
    std::optional<std::stop_source> imageReload_;
    double viewportZoom_ = 1;
    QPointF viewportOffset_;
    bool viewportAnimated_ = false;
    bool isSpacePressed_ = false;
    // Where the running Space-drag and pinch of the preview started; they change no state.
    std::optional<QPointF> viewportPanBase_;
    std::optional<double> viewportPinchBase_;
    QPointer<QWindow> dialogWindow_;
    std::unique_ptr<DialogHandle> saveDialog_;
    std::unique_ptr<DialogHandle> colorDialog_;
    std::unique_ptr<DialogHandle> backgroundDialog_;
    QSizeF canvasColumnSize_;

    // Status timers are never cancelled: each clears only its own text. Their handles
    // stay until they have fired (or the model goes, which stops them).
    struct StatusTimer {
        std::shared_ptr<bool> fired;
        std::unique_ptr<ScheduledTask> task;
    };
    std::list<StatusTimer> statusTimers_;
};

template <typename T>
bool CollagePanelModel::publish(T& cell, T value, void (CollagePanelModel::*changed)()) {
    if (cell == value) {
        return false;
    }
    cell = std::move(value);
    Q_EMIT(this->*changed)();
    return true;
}

} // namespace tavrilune
