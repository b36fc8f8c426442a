#include "app/panels/settings/SettingsCopyableLabelState.h"

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/platform/Scheduler.h"

namespace tavrilune {

SettingsCopyableLabelState::SettingsCopyableLabelState(QObject* parent) : QObject(parent) {
    connect(&PanelThemeController::shared(), &PanelThemeController::revisionChanged, this,
            &SettingsCopyableLabelState::fontChanged);
}

SettingsCopyableLabelState::~SettingsCopyableLabelState() = default;

void SettingsCopyableLabelState::setPanel(SettingsPanelModel* panel) {
    if (panel_ == panel) {
        return;
    }
    panel_ = panel;
    Q_EMIT panelChanged();
}

void SettingsCopyableLabelState::setValue(const QString& value) {
    if (value_ == value) {
        return;
    }
    value_ = value;
    Q_EMIT valueChanged();
}

QFont SettingsCopyableLabelState::font() const {
    if (PanelTheme::current().recipe.buttonChrome == ThemeButtonChrome::brutal) {
        return PanelDesign::font(DesignFont{"Menlo-Bold", 11});
    }
    return PanelDesign::font(
        DesignFont{std::nullopt, 11, DesignFontWeight::medium, DesignFontDesign::monospaced, false});
}

void SettingsCopyableLabelState::copy() {
    if (!panel_ || !panel_->copyToPasteboard(value_)) {
        return;
    }
    setDidCopy(true);
    // Replacing the handle cancels the reset of an earlier copy.
    resetTask_ = panel_->scheduler().schedule(SettingsPanelModel::copiedFeedbackSeconds, [this] { setDidCopy(false); });
}

void SettingsCopyableLabelState::setDidCopy(bool copied) {
    if (didCopy_ == copied) {
        return;
    }
    didCopy_ = copied;
    Q_EMIT didCopyChanged();
}

} // namespace tavrilune
