// The collage panel's preferences, keys, viewport and slot edits.

#include <algorithm>
#include <utility>

#include "app/panels/collage/CollagePanelModel.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/state/AppState.h"

namespace tavrilune {

namespace {

constexpr std::uint32_t keyS = 1;
constexpr std::uint32_t keyC = 8;
constexpr std::uint32_t key0 = 29;
constexpr std::uint32_t keyDelete = 51;
constexpr std::uint32_t keyEscape = 53;
constexpr std::uint32_t keyForwardDelete = 117;
constexpr std::uint32_t keyLeft = 123;
constexpr std::uint32_t keyRight = 124;

constexpr std::uint32_t modifierMask =
    HotKey::shiftFlag | HotKey::controlFlag | HotKey::optionFlag | HotKey::commandFlag;
constexpr std::uint32_t shortcutModifiers = HotKey::controlFlag | HotKey::optionFlag | HotKey::commandFlag;

// Something exists at `path`; a path that cannot be examined counts as existing, so
// that a passing fault never costs the user their background.
bool exists(FileSystem& files, const std::string& path) {
    try {
        return files.status(path).has_value();
    } catch (const FileSystemError&) {
        return true;
    }
}

} // namespace

// MARK: Preferences

void CollagePanelModel::loadCollagePreferencesIfNeeded() {
    if (didLoadPreferences_) {
        return;
    }
    didLoadPreferences_ = true;
    const AppSettings stored = dependencies_.appState.settings();
    CollageStyle style = stored.collageStyle;
    const bool dropsBackground =
        style.backgroundImagePath && !exists(*dependencies_.fileSystem, *style.backgroundImagePath);
    if (dropsBackground) {
        style.backgroundImagePath.reset();
    }
    // The three values arrive together; only a dropped background is worth a write.
    isLoadingPreferences_ = true;
    setCollageStyle(std::move(style));
    setExportScale(stored.collageExportScale);
    setSelectedTemplateID(CollageTemplateCatalog::templateWithID(stored.lastCollageTemplateID)
                              ? stored.lastCollageTemplateID
                              : CollageTemplateCatalog::defaultTemplate().id);
    isLoadingPreferences_ = false;
    if (dropsBackground) {
        persistCollagePreferences();
    }
}

void CollagePanelModel::persistCollagePreferences() {
    if (!didLoadPreferences_ || isLoadingPreferences_) {
        return;
    }
    const AppSettings& stored = dependencies_.appState.settings();
    if (stored.collageStyle == collageStyle_ && stored.collageExportScale == exportScale_ &&
        stored.lastCollageTemplateID == selectedTemplateID_) {
        return;
    }
    dependencies_.appState.updateSettings(
        [style = collageStyle_, scale = exportScale_, templateID = selectedTemplateID_](AppSettings& settings) {
            settings.collageStyle = style;
            settings.collageExportScale = scale;
            settings.lastCollageTemplateID = templateID;
        });
}

// MARK: Keys

bool CollagePanelModel::handleKey(const KeyEvent& event, bool textInputFocused) {
    if (textInputFocused) {
        return false;
    }
    const std::uint32_t flags = (event.modifierFlags & modifierMask) | (event.capsLock ? capsLockFlag : 0);
    if (flags == HotKey::commandFlag) {
        switch (event.keyCode) {
        case keyS: exportCollage(); return true;
        case key0: resetViewport(); return true;
        case keyC: copyCollage(); return true;
        default: return false;
        }
    }
    if ((flags & shortcutModifiers) != 0) {
        return false;
    }
    switch (event.keyCode) {
    case keyLeft:
    case keyRight:
        if (slotCount() == 0) {
            return false;
        }
        stepSelection(event.keyCode == keyRight ? 1 : -1);
        return true;
    case keyEscape:
        if (selectedSlotID_) {
            setSelectedSlotID(std::nullopt);
        } else {
            close();
        }
        return true;
    case keyDelete:
    case keyForwardDelete:
        if (!selectedSlotID_ || !slotImages_.contains(*selectedSlotID_)) {
            return false;
        }
        removeImage(*selectedSlotID_);
        return true;
    default: return false;
    }
}

void CollagePanelModel::stepSelection(int step) {
    const int count = slotCount();
    const int start = selectedSlotID_.value_or(step > 0 ? -1 : count);
    setSelectedSlotID((start + count + step) % count);
}

void CollagePanelModel::close() {
    if (callbacks_.onClose) {
        callbacks_.onClose();
    }
}

// MARK: Viewport and slots

void CollagePanelModel::setViewport(double zoom, QPointF offset, bool animated) {
    if (zoom == viewportZoom_ && offset == viewportOffset_) {
        return;
    }
    viewportZoom_ = zoom;
    viewportOffset_ = offset;
    viewportAnimated_ = animated;
    Q_EMIT viewportChanged();
}

bool CollagePanelModel::animates() { return !PanelThemeController::shared().reduceMotion(); }

void CollagePanelModel::resetViewport() { setViewport(1, QPointF(), animates()); }

void CollagePanelModel::adjustViewportZoom(double factor) {
    const double zoom = std::clamp(factor * viewportZoom_, minViewportZoom, maxViewportZoom);
    setViewport(zoom, viewportOffset_, animates());
}

void CollagePanelModel::removeImage(int slot) {
    std::map<int, CollageSlotImage> images = slotImages_;
    std::map<int, CollageImagePlacement> placements = slotPlacements_;
    images.erase(slot);
    placements.erase(slot);
    setSlotImages(std::move(images));
    setSlotPlacements(std::move(placements));
}

// MARK: Derived values

int CollagePanelModel::slotCount() const { return static_cast<int>(currentTemplate().slots.size()); }

QString CollagePanelModel::aspectSelectionText() const {
    return QString::fromStdString(CollageTemplateCatalog::aspectID(selectedTemplateID_).value_or("1x1"));
}

void CollagePanelModel::setAspectSelection(const QString& aspectID) {
    setSelectedTemplateID(CollageTemplateCatalog::templateID(selectedTemplateID_, aspectID.toStdString()));
}

QVariantList CollagePanelModel::aspectOptions() {
    QVariantList options;
    for (const CollageAspectPreset& preset : CollageAspectPreset::all()) {
        options.append(QVariantMap{{QStringLiteral("value"), QString::fromStdString(preset.id)},
                                   {QStringLiteral("title"), QString::fromStdString(preset.title())}});
    }
    return options;
}

} // namespace tavrilune
