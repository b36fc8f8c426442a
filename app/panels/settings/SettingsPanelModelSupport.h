#pragma once

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include <QString>
#include <QVariantMap>

#include "app/panels/settings/SettingsPanelModel.h"
#include "app/platform/QtStrings.h"
#include "core/settings/AppSettings.h"

// Small conversions the settings model's files share.
namespace tavrilune::SettingsPanelSupport {

inline std::string_view boolText(bool value) { return value ? "true" : "false"; }

// One entry of a picker: the value the page hands back, the title it shows and an
// optional symbol.
inline QVariantMap option(std::string_view value, std::string_view title, std::string_view systemImage = {}) {
    return {{QStringLiteral("value"), qString(value)},
            {QStringLiteral("title"), qString(title)},
            {QStringLiteral("systemImage"), qString(systemImage)}};
}

} // namespace tavrilune::SettingsPanelSupport

namespace tavrilune {

namespace SettingsPanelSupport {

// Where a field of the settings or of their recording settings lies in the settings.
template <typename Settings, typename T>
auto& settingIn(Settings& settings, T AppSettings::*field) {
    return settings.*field;
}

template <typename Settings, typename T>
auto& settingIn(Settings& settings, T ScreenRecordSettings::*field) {
    return settings.screenRecordSettings.*field;
}

} // namespace SettingsPanelSupport

template <typename Field, typename Value>
void SettingsPanelModel::writeSetting(Field field, Value value) {
    updateSettings([field, value = std::move(value)](AppSettings& settings) {
        SettingsPanelSupport::settingIn(settings, field) = value;
    });
}

template <typename Field>
void SettingsPanelModel::writeChoice(Field field, const QString& value) {
    using Choice = std::remove_cvref_t<decltype(SettingsPanelSupport::settingIn(settings(), field))>;
    if (const std::optional<Choice> parsed = fromRawValue<Choice>(value.toStdString())) {
        writeSetting(field, *parsed);
    }
}

} // namespace tavrilune
