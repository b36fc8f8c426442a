// The collage panel's inspector: templates and favourites, presets, the style's
// lengths and colours, and the background image.

#include <utility>

#include "app/panels/collage/CollagePanelModel.h"
#include "app/panels/collage/CollageQmlValues.h"
#include "app/state/AppState.h"

namespace tavrilune {

namespace {

constexpr std::string_view kBackgroundTitle = "选择拼图背景图";

// The five lengths by the names the inspector's rows use.
double* lengthNamed(CollageStyle& style, const QString& field) {
    if (field == QLatin1String("slotSpacing")) {
        return &style.slotSpacing;
    }
    if (field == QLatin1String("outerPadding")) {
        return &style.outerPadding;
    }
    if (field == QLatin1String("slotCornerRadius")) {
        return &style.slotCornerRadius;
    }
    if (field == QLatin1String("canvasCornerRadius")) {
        return &style.canvasCornerRadius;
    }
    if (field == QLatin1String("borderWidth")) {
        return &style.borderWidth;
    }
    return nullptr;
}

CollageColorRGBA* colorNamed(CollageStyle& style, const QString& field) {
    if (field == QLatin1String("borderColor")) {
        return &style.borderColor;
    }
    if (field == QLatin1String("backgroundColor")) {
        return &style.backgroundColor;
    }
    return nullptr;
}

const CollageStylePreset* presetNamed(const QString& id) {
    for (const CollageStylePreset& preset : CollageStylePreset::all()) {
        if (QString::fromStdString(preset.id) == id) {
            return &preset;
        }
    }
    return nullptr;
}

} // namespace

// MARK: Templates

QVariantList CollagePanelModel::templatesForAspectValue() const {
    const std::vector<std::string>& favorites = dependencies_.appState.settings().favoriteCollageTemplateIDs;
    const std::string aspect = aspectSelectionText().toStdString();
    QVariantList templates;
    for (const CollageTemplate& entry :
         CollageTemplateOrdering::ordered(CollageTemplateCatalog::templates(aspect), favorites)) {
        const std::optional<CollageLayoutKind> layout = CollageTemplateCatalog::layout(entry.id);
        templates.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(entry.id)},
            {QStringLiteral("title"), QString::fromStdString(entry.title)},
            {QStringLiteral("layoutTitle"), QString::fromStdString(layout ? std::string(title(*layout)) : entry.title)},
            {QStringLiteral("aspect"), entry.aspect.value()},
            {QStringLiteral("isFavorite"),
             std::find(favorites.begin(), favorites.end(), entry.id) != favorites.end()}});
    }
    return templates;
}

void CollagePanelModel::toggleFavorite(const QString& templateID) {
    dependencies_.appState.updateSettings([id = templateID.toStdString()](AppSettings& settings) {
        settings.favoriteCollageTemplateIDs =
            CollageTemplateOrdering::togglingFavorite(id, settings.favoriteCollageTemplateIDs);
    });
}

// MARK: Style

QVariantList CollagePanelModel::stylePresetsValue() {
    QVariantList presets;
    for (const CollageStylePreset& preset : CollageStylePreset::all()) {
        presets.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(preset.id)},
                                   {QStringLiteral("title"), QString::fromStdString(preset.title)},
                                   {QStringLiteral("style"), CollageQmlValues::styleValue(preset.style)}});
    }
    return presets;
}

QString CollagePanelModel::matchedPresetID() const {
    for (const CollageStylePreset& preset : CollageStylePreset::all()) {
        if (preset.matches(collageStyle_)) {
            return QString::fromStdString(preset.id);
        }
    }
    return {};
}

void CollagePanelModel::editStyle(const std::function<void(CollageStyle&)>& change) {
    CollageStyle style = collageStyle_;
    change(style);
    setCollageStyle(std::move(style));
}

void CollagePanelModel::applyPreset(const QString& presetID) {
    if (const CollageStylePreset* preset = presetNamed(presetID)) {
        setCollageStyle(preset->applied(collageStyle_));
    }
}

void CollagePanelModel::resetStyle() {
    CollageStyle style = CollageStyle::defaults();
    style.backgroundImagePath = collageStyle_.backgroundImagePath;
    setCollageStyle(std::move(style));
}

void CollagePanelModel::setStyleLength(const QString& field, double value) {
    editStyle([&](CollageStyle& style) {
        if (double* length = lengthNamed(style, field)) {
            *length = value;
        }
    });
}

void CollagePanelModel::setStyleColor(const QString& field, const QColor& color) {
    editStyle([&](CollageStyle& style) {
        if (CollageColorRGBA* target = colorNamed(style, field)) {
            *target = CollageQmlValues::collageRGBA(color);
        }
    });
}

void CollagePanelModel::setStyleSwatch(const QString& field, const QString& name) {
    const CollageColorSwatch* swatch = CollageColorSwatch::named(name.toStdString());
    if (swatch == nullptr) {
        return;
    }
    editStyle([&](CollageStyle& style) {
        if (CollageColorRGBA* target = colorNamed(style, field)) {
            *target = swatch->value;
        }
    });
}

void CollagePanelModel::chooseStyleColor(const QString& field, const QString& title) {
    CollageStyle style = collageStyle_;
    const CollageColorRGBA* current = colorNamed(style, field);
    if (current == nullptr) {
        return;
    }
    ColorRequest request;
    request.title = title.toStdString();
    request.initial = QColor::fromRgbF(static_cast<float>(current->r), static_cast<float>(current->g),
                                       static_cast<float>(current->b), static_cast<float>(current->a));
    request.parent = dialogWindow_;
    colorDialog_ = dependencies_.colorDialogs->chooseColor(
        std::move(request), [self = QPointer<CollagePanelModel>(this), field](std::optional<QColor> chosen) {
            if (self && chosen) {
                self->setStyleColor(field, *chosen);
            }
        });
}

void CollagePanelModel::pickBackgroundImage() {
    OpenFilesRequest request;
    request.title = std::string(kBackgroundTitle);
    request.filter = FileTypeFilter{"图片", {"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "webp", "heic"}};
    request.parent = dialogWindow_;
    backgroundDialog_ = dependencies_.fileDialogs->openFiles(
        std::move(request), [self = QPointer<CollagePanelModel>(this)](std::vector<std::filesystem::path> chosen) {
            if (!self || chosen.empty()) {
                return;
            }
            const std::string path = std::filesystem::absolute(chosen.front()).string();
            self->editStyle([&path](CollageStyle& style) { style.backgroundImagePath = path; });
        });
}

void CollagePanelModel::removeBackgroundImage() {
    editStyle([](CollageStyle& style) { style.backgroundImagePath.reset(); });
}

} // namespace tavrilune
