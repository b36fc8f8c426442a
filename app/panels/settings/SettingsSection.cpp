#include "app/panels/settings/SettingsSection.h"

namespace tavrilune {

namespace {

constexpr RawValueTable<SettingsSection, 8> kRawValues{{
    {SettingsSection::general, "general"},
    {SettingsSection::appearance, "appearance"},
    {SettingsSection::screenshot, "screenshot"},
    {SettingsSection::history, "history"},
    {SettingsSection::recording, "recording"},
    {SettingsSection::shortcuts, "shortcuts"},
    {SettingsSection::permissions, "permissions"},
    {SettingsSection::diagnostics, "diagnostics"},
}};

} // namespace

std::string_view rawValue(SettingsSection section) { return rawValueIn(kRawValues, section); }

template <>
std::optional<SettingsSection> fromRawValue<SettingsSection>(std::string_view raw) {
    return caseWithRawValue(kRawValues, raw);
}

const std::array<SettingsSection, 8>& allSettingsSections() {
    static constexpr std::array<SettingsSection, 8> sections = casesIn(kRawValues);
    return sections;
}

SettingsSectionInfo info(SettingsSection section) {
    // The desktop's standard system colours, light variants.
    switch (section) {
    case SettingsSection::general: return {"通用", "gearshape", QColor(0x00, 0x7a, 0xff), "启动、监听与面板布局。"};
    case SettingsSection::appearance:
        return {"主题", "paintpalette", QColor(0xaf, 0x52, 0xde), "选择面板的配色与控件风格。"};
    case SettingsSection::screenshot:
        return {"截图", "camera.viewfinder", QColor(0x32, 0xad, 0xe6), "截图输出样式与标注习惯。"};
    case SettingsSection::history:
        return {"历史与存储", "externaldrive", QColor(0xff, 0x95, 0x00), "控制历史记录的数量、容量与保留时间。"};
    case SettingsSection::recording:
        return {"录屏", "record.circle", QColor(0xff, 0x3b, 0x30), "录屏参数、保存位置与画面叠加。"};
    case SettingsSection::shortcuts:
        return {"快捷键", "keyboard", QColor(0x30, 0xb0, 0xc7), "全局与面板内的键盘快捷键。"};
    case SettingsSection::permissions:
        return {"权限", "hand.raised", QColor(0x58, 0x56, 0xd6), "Tavrilune 需要的系统权限。"};
    case SettingsSection::diagnostics: break;
    }
    return {"诊断", "stethoscope", QColor(0x34, 0xc7, 0x59), "导出运行日志，协助排查问题。"};
}

} // namespace tavrilune
