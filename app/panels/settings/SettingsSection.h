#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <QColor>

#include "core/support/RawValue.h"

namespace tavrilune {

// The sections of the settings window, in sidebar order.
enum class SettingsSection { general, appearance, screenshot, history, recording, shortcuts, permissions, diagnostics };

std::string_view rawValue(SettingsSection section);
template <>
std::optional<SettingsSection> fromRawValue<SettingsSection>(std::string_view raw);
const std::array<SettingsSection, 8>& allSettingsSections();

// What the sidebar and the page header show of a section. The tint fills the icon of
// the selected row; it is the same in every theme.
struct SettingsSectionInfo {
    std::string_view title;
    std::string_view symbolName;
    QColor tint;
    std::string_view subtitle;
};

SettingsSectionInfo info(SettingsSection section);

} // namespace tavrilune
