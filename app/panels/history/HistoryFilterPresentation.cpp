#include "app/panels/history/HistoryFilterPresentation.h"

namespace tavrilune {

HistoryEmptyState emptyState(HistoryFilter filter, bool isSearching) {
    if (isSearching) {
        const char* noun = filter == HistoryFilter::todos     ? "待办"
                           : filter == HistoryFilter::qrCodes ? "二维码"
                                                              : "记录";
        return {"magnifyingglass", std::string("没有匹配的") + noun, "清空搜索或切换筛选再试。"};
    }
    switch (filter) {
    case HistoryFilter::favorites:
        return {"star", "还没有收藏", "点星标或按收藏快捷键收藏；右键「收藏到」可以放进收藏夹。"};
    case HistoryFilter::todos: return {"checklist", "还没有待办", "选中记录后点「转为待办」，或在待办面板里新建。"};
    case HistoryFilter::qrCodes: return {"qrcode", "还没有二维码", "选中文本或链接后点「转为二维码」。"};
    default: return {"doc.on.clipboard", "当前筛选没有记录", "复制新的内容后会显示在这里。"};
    }
}

HistoryEmptyState emptyState(HistoryFilter filter, bool isSearching, std::string_view refusal) {
    HistoryEmptyState state = emptyState(filter, isSearching);
    const bool promisesCopies = !isSearching && (filter == HistoryFilter::all || filter == HistoryFilter::text ||
                                                 filter == HistoryFilter::link || filter == HistoryFilter::image);
    if (promisesCopies && !refusal.empty()) {
        state.detail = refusal;
    }
    return state;
}

std::string_view title(HistoryFilter filter) {
    switch (filter) {
    case HistoryFilter::all: return "全部";
    case HistoryFilter::favorites: return "收藏";
    case HistoryFilter::text: return "文本";
    case HistoryFilter::link: return "链接";
    case HistoryFilter::image: return "图片";
    case HistoryFilter::todos: return "待办";
    case HistoryFilter::qrCodes: return "二维码";
    }
    return "全部";
}

ThemePaletteRole tint(HistoryFilter filter) {
    switch (filter) {
    case HistoryFilter::all: return ThemePaletteRole::accent;
    case HistoryFilter::favorites: return ThemePaletteRole::warning;
    case HistoryFilter::text: return ThemePaletteRole::kindText;
    case HistoryFilter::link: return ThemePaletteRole::kindLink;
    case HistoryFilter::image: return ThemePaletteRole::kindImage;
    case HistoryFilter::todos: return ThemePaletteRole::success;
    case HistoryFilter::qrCodes: return ThemePaletteRole::qrTint;
    }
    return ThemePaletteRole::accent;
}

} // namespace tavrilune
