#include "core/history/MenuBarPresentation.h"

#include <algorithm>
#include <cmath>

namespace tavrilune {

namespace {

constexpr RawValueTable<MenuBarDropdownTab, 5> kTabRawValues{{
    {MenuBarDropdownTab::favorites, "favorites"},
    {MenuBarDropdownTab::text, "text"},
    {MenuBarDropdownTab::images, "images"},
    {MenuBarDropdownTab::todos, "todos"},
    {MenuBarDropdownTab::qrCodes, "qrCodes"},
}};

struct TabFace {
    std::string_view title;
    std::string_view systemImage;
};

TabFace face(MenuBarDropdownTab tab) {
    switch (tab) {
    case MenuBarDropdownTab::favorites: return {"收藏", "star"};
    case MenuBarDropdownTab::text: return {"文本", "text.alignleft"};
    case MenuBarDropdownTab::images: return {"图片", "photo"};
    case MenuBarDropdownTab::todos: return {"待办", "checklist"};
    case MenuBarDropdownTab::qrCodes: return {"二维码", "qrcode"};
    }
    return {"收藏", "star"};
}

} // namespace

std::string_view rawValue(MenuBarDropdownTab tab) { return rawValueIn(kTabRawValues, tab); }

template <>
std::optional<MenuBarDropdownTab> fromRawValue<MenuBarDropdownTab>(std::string_view raw) {
    return caseWithRawValue(kTabRawValues, raw);
}

const std::array<MenuBarDropdownTab, 5>& allMenuBarDropdownTabs() {
    static constexpr std::array<MenuBarDropdownTab, 5> tabs = casesIn(kTabRawValues);
    return tabs;
}

std::string_view title(MenuBarDropdownTab tab) { return face(tab).title; }

std::string_view systemImage(MenuBarDropdownTab tab) { return face(tab).systemImage; }

MenuBarDropdownTab advanced(MenuBarDropdownTab tab, int offset) {
    const auto& tabs = allMenuBarDropdownTabs();
    const int count = static_cast<int>(tabs.size());
    const int position = static_cast<int>(std::find(tabs.begin(), tabs.end(), tab) - tabs.begin());
    int next = (position + offset % count) % count;
    if (next < 0) {
        next += count;
    }
    return tabs[static_cast<std::size_t>(next)];
}

double MenuBarDropdownLayout::mediaThumbLength(double panelWidth) {
    return std::max(64.0, std::floor((panelWidth - 16 - 8) * 0.5));
}

PanelScreenFrame MenuBarDropdownAnchor::frame(const PanelScreenFrame& buttonFrame, double preferredWidth,
                                              double preferredHeight, double gapBelowStatusItem,
                                              const PanelScreenFrame& screenVisibleFrame) {
    const PanelScreenFrame& visible = screenVisibleFrame;
    const double width = std::min(preferredWidth, visible.width);
    const double height = std::min(preferredHeight, visible.height);

    double x = buttonFrame.midX() - width / 2;
    if (x < visible.minX()) {
        x = visible.x;
    }
    if (x + width > visible.maxX()) {
        x = visible.maxX() - width;
    }

    const double below = buttonFrame.minY() - gapBelowStatusItem - height;
    const double above = buttonFrame.maxY() + gapBelowStatusItem;
    double y = visible.y;
    if (below >= visible.minY()) {
        y = below;
    } else if (above + height <= visible.maxY()) {
        y = above;
    }
    if (y + height > visible.maxY()) {
        y = visible.maxY() - height;
    }
    return {x, y, width, height};
}

PanelScreenFrame CursorPanelAnchor::frame(PanelPoint cursor, double preferredWidth, double preferredHeight,
                                          const PanelScreenFrame& screenVisibleFrame) {
    const PanelScreenFrame& visible = screenVisibleFrame;
    const double width = std::min(preferredWidth, visible.width);
    const double height = std::min(preferredHeight, visible.height);

    double x = cursor.x - width / 2;
    if (const double right = cursor.x + gap; right + width <= visible.maxX()) {
        x = right;
    } else if (const double left = cursor.x - gap - width; left >= visible.minX()) {
        x = left;
    }
    double y = cursor.y - height / 2;
    if (const double below = cursor.y - gap - height; below >= visible.minY()) {
        y = below;
    } else if (const double above = cursor.y + gap; above + height <= visible.maxY()) {
        y = above;
    }

    // The upper bound is applied last so that it wins when the panel is larger than
    // the frame would allow.
    x = std::min(visible.maxX() - width, std::max(visible.minX(), x));
    y = std::min(visible.maxY() - height, std::max(visible.minY(), y));
    return {x, y, width, height};
}

} // namespace tavrilune
