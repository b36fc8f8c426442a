#include <gtest/gtest.h>

#include "app/panels/history/HistoryFeedback.h"
#include "app/panels/history/HistoryFilterPresentation.h"

namespace tavrilune {
namespace {

TEST(HistoryFeedbackTests, CountsAndNamesReadAsSentences) {
    struct Row {
        HistoryFeedback feedback;
        const char* message;
        ThemePaletteRole tint;
    };
    const Row rows[] = {
        {HistoryFeedback::historyDeleted(0), "没有可删除的记录", ThemePaletteRole::danger},
        {HistoryFeedback::historyDeleted(3), "已删除 3 条记录", ThemePaletteRole::danger},
        {HistoryFeedback::groupCreated(0), "已新建收藏夹", ThemePaletteRole::accent},
        {HistoryFeedback::groupCreated(12000), "已新建收藏夹，放入 12000 条记录", ThemePaletteRole::accent},
        {HistoryFeedback::addedToGroup("工作", 1), "已收藏到「工作」", ThemePaletteRole::accent},
        {HistoryFeedback::addedToGroup("工作", 2), "已把 2 条记录收藏到「工作」", ThemePaletteRole::accent},
        {HistoryFeedback::removedFromGroup("工作"), "已移出「工作」", ThemePaletteRole::textMuted},
        {HistoryFeedback::of(HistoryFeedback::Case::dragNeedsPermission),
         "需要 X 服务器提供 XTEST 扩展才能粘贴到其他应用", ThemePaletteRole::warning},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.feedback.message(), row.message);
        EXPECT_EQ(row.feedback.tint(), row.tint) << row.message;
    }
    EXPECT_NE(HistoryFeedback::historyDeleted(2), HistoryFeedback::historyDeleted(3));
}

TEST(HistoryFeedbackTests, AnEmptySearchNamesWhatTheFilterLists) {
    EXPECT_EQ(emptyState(HistoryFilter::todos, true).title, "没有匹配的待办");
    EXPECT_EQ(emptyState(HistoryFilter::favorites, true).title, "没有匹配的记录");
    EXPECT_EQ(emptyState(HistoryFilter::favorites, false).title, "还没有收藏");
    EXPECT_EQ(emptyState(HistoryFilter::image, false).symbol, "doc.on.clipboard");
    EXPECT_EQ(tint(HistoryFilter::qrCodes), ThemePaletteRole::qrTint);
}

} // namespace
} // namespace tavrilune
