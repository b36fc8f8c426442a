#pragma once

#include <string_view>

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

template <typename Choice>
void SettingsPanelModel::writeChoice(Choice AppSettings::*field, const QString& value) {
    const std::optional<Choice> parsed = fromRawValue<Choice>(value.toStdString());
    if (!parsed) {
        return;
    }
    updateSettings([field, choice = *parsed](AppSettings& settings) { settings.*field = choice; });
}

} // namespace tavrilune
