#pragma once

#include <string_view>

#include <QString>
#include <QVariantMap>

// Small conversions the settings model's files share.
namespace tavrilune::SettingsPanelSupport {

inline std::string_view boolText(bool value) { return value ? "true" : "false"; }

inline QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// One entry of a picker: the value the page hands back, the title it shows and an
// optional symbol.
inline QVariantMap option(std::string_view value, std::string_view title, std::string_view systemImage = {}) {
    return {{QStringLiteral("value"), text(value)},
            {QStringLiteral("title"), text(title)},
            {QStringLiteral("systemImage"), text(systemImage)}};
}

} // namespace tavrilune::SettingsPanelSupport
