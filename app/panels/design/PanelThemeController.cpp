#include "app/panels/design/PanelThemeController.h"

#include "app/panels/design/PanelTheme.h"
#include "app/platform/SystemAccessibility.h"

namespace tavrilune {

PanelThemeController& PanelThemeController::shared() {
    static PanelThemeController controller;
    return controller;
}

PanelThemeController::PanelThemeController(std::uint64_t initialRevision, QObject* parent)
    : QObject(parent), theme_(PanelTheme::theme()), revision_(initialRevision) {}

QString PanelThemeController::themeName() const {
    const std::string_view name = rawValue(theme_);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

void PanelThemeController::applyTheme(AppTheme theme, const std::optional<ThemeSurfaceSolidityMap>& surfaceSolidity) {
    PanelTheme::apply(theme, surfaceSolidity);
    if (theme_ != theme) {
        theme_ = theme;
        Q_EMIT themeChanged();
    }
    // Unsigned arithmetic wraps to 0 after the largest value, which is what observers expect.
    ++revision_;
    Q_EMIT revisionChanged();
}

void PanelThemeController::readAccessibility(const SystemAccessibility& accessibility) {
    const bool reduceMotion = accessibility.reduceMotion();
    const bool reduceTransparency = accessibility.reduceTransparency();
    if (reduceMotion == reduceMotion_ && reduceTransparency == reduceTransparency_) {
        return;
    }
    reduceMotion_ = reduceMotion;
    reduceTransparency_ = reduceTransparency;
    Q_EMIT accessibilityChanged();
}

} // namespace tavrilune
