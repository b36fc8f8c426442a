#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/clipboard/ClipboardRecordFactory.h"
#include "tests/app/panels/settings/SettingsTestSupport.h"

namespace tavrilune::testing {
namespace {

constexpr const char* kInvalidCount = "记录条数必须是有效的非负整数（仅允许数字和正确的分组符）。";

// The budget editor over a JSON store of five records, which no budget below evicts.
class HistoryBudgetTest : public SettingsPanelFixture {
protected:
    HistoryBudgetTest() { useJSONBackend(documentWith(textRecords(5))); }

    SettingsPanelModel& openHistoryPage() {
        SettingsPanelModel& panel = makeModel();
        panel.viewDidAppear();
        panel.selectSection(SettingsSection::history);
        panel.loadHistoryDraftFields();
        return panel;
    }

    void apply(SettingsPanelModel& panel) {
        panel.applyHistoryDraft();
        settle();
    }
};

struct BudgetCase {
    const char* name;
    // {property of the page, text typed}
    std::vector<std::pair<const char*, const char*>> texts;
    // The error line; empty when the budget is stored.
    std::string error;
    // With no error: what the store then holds for the edited limit.
    std::int64_t ClipboardHistoryLimits::*limit = nullptr;
    std::int64_t stored = 0;
    QLocale locale = QLocale(QLocale::Chinese, QLocale::China);
};

class HistoryBudgetTableTest : public HistoryBudgetTest, public ::testing::WithParamInterface<BudgetCase> {};

// Edits the texts of a fresh page as the case says and applies them.
TEST_P(HistoryBudgetTableTest, ParsesConvertsAndValidatesInFieldOrder) {
    const BudgetCase& c = GetParam();
    locale = c.locale;
    SettingsPanelModel& panel = openHistoryPage();
    const ClipboardHistoryLimits before = state->settings().historyLimits;
    for (const auto& [property, text] : c.texts) {
        ASSERT_TRUE(panel.setProperty(property, QString::fromUtf8(text))) << property;
    }
    apply(panel);
    if (!c.error.empty()) {
        EXPECT_EQ(panel.historyDraftError(), c.error);
        EXPECT_EQ(state->settings().historyLimits, before);
        return;
    }
    EXPECT_EQ(panel.historyDraftError(), std::nullopt);
    EXPECT_EQ(state->settings().historyLimits.*c.limit, c.stored);
}

const QLocale kFullStop(QLocale::German, QLocale::Germany);

INSTANTIATE_TEST_SUITE_P(
    Budget, HistoryBudgetTableTest,
    ::testing::Values(
        BudgetCase{
            "GroupedCount", {{"historyCountText", " 1,000 "}}, "", &ClipboardHistoryLimits::maximumRecordCount, 1000},
        BudgetCase{"ShortGroup", {{"historyCountText", "1,00"}}, kInvalidCount},
        BudgetCase{"LongFirstGroup", {{"historyCountText", "1000,000"}}, kInvalidCount},
        BudgetCase{"FullStopGroups",
                   {{"historyCountText", "1.000"}},
                   "",
                   &ClipboardHistoryLimits::maximumRecordCount,
                   1000,
                   kFullStop},
        BudgetCase{"CommaUnderFullStop", {{"historyCountText", "1,000"}}, kInvalidCount, nullptr, 0, kFullStop},
        BudgetCase{"NoRecords", {{"historyCountText", "0"}}, "历史记录上限超出允许范围。"},
        BudgetCase{
            "BeyondSixtyFourBits", {{"historyCountText", "99999999999999999999"}}, "记录条数数值过大，已拒绝应用。"},
        BudgetCase{"KeepForever", {{"historyRetentionText", "0"}}, "", &ClipboardHistoryLimits::retentionDays, 0},
        // The text item is read before the total: its overflow wins over the total's letters.
        BudgetCase{"TextItemOverflowFirst",
                   {{"historyTextItemText", "9000000000000"}, {"historyTotalText", "abc"}},
                   "单条文本数值过大，已拒绝应用。"},
        BudgetCase{
            "TextItemLargestConvertible", {{"historyTextItemText", "8796093022207"}}, "单条文本上限超出允许范围。"},
        BudgetCase{
            "TextItemFirstOverflow", {{"historyTextItemText", "8796093022208"}}, "单条文本数值过大，已拒绝应用。"},
        BudgetCase{
            "PixelsLargestConvertible", {{"historyPixelsText", "9223372036854"}}, "单张图片像素上限超出允许范围。"},
        BudgetCase{"PixelsFirstOverflow", {{"historyPixelsText", "9223372036855"}}, "图片像素数值过大，已拒绝应用。"},
        BudgetCase{"DiskLargestConvertible", {{"historyDiskText", "8589934591"}}, "图片磁盘总量超出允许范围。"},
        BudgetCase{"DiskFirstOverflow", {{"historyDiskText", "8589934592"}}, "图片磁盘总量数值过大，已拒绝应用。"},
        BudgetCase{"TotalBelowTextItem",
                   {{"historyTextItemText", "64"}, {"historyTotalText", "16"}},
                   "文本总量上限必须不小于对应的单项预算。"}),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

TEST_F(HistoryBudgetTest, TheForeverBoxFollowsTheRetentionTextExactly) {
    SettingsPanelModel& panel = openHistoryPage();
    EXPECT_FALSE(panel.historyRetentionForever());
    panel.setHistoryRetentionForever(true);
    EXPECT_EQ(panel.historyRetentionText(), "0");
    EXPECT_TRUE(panel.historyRetentionForever());
    panel.setHistoryRetentionForever(false);
    EXPECT_EQ(panel.historyRetentionText(), "30");

    panel.setHistoryRetentionText("00");
    EXPECT_FALSE(panel.historyRetentionForever());
    panel.setHistoryRetentionForever(false);
    EXPECT_EQ(panel.historyRetentionText(), "00") << "only \"0\" turns into 30";
    apply(panel);
    EXPECT_EQ(state->settings().historyLimits.retentionDays, 0);
}

TEST_F(HistoryBudgetTest, UnitsRoundDownAndAnUntouchedApplyStoresWhatIsShown) {
    state->updateSettings([](AppSettings& settings) {
        settings.historyLimits.maximumTextItemBytes = ClipboardHistoryLimits::MiB * 3 / 2;
    });
    SettingsPanelModel& panel = openHistoryPage();
    EXPECT_EQ(panel.historyTextItemText(), "1");
    EXPECT_EQ(panel.historyTotalText(), "64");
    EXPECT_EQ(panel.historyPixelsText(), "40");
    apply(panel);
    EXPECT_EQ(state->settings().historyLimits.maximumTextItemBytes, ClipboardHistoryLimits::MiB);
}

TEST_F(HistoryBudgetTest, AHighBudgetWarnsAndStillAppliesAndTheDefaultsClearBothLines) {
    SettingsPanelModel& panel = openHistoryPage();
    panel.setHistoryCountText("0");
    apply(panel);
    ASSERT_TRUE(panel.historyDraftError());

    panel.setHistoryCountText("50000");
    apply(panel);
    EXPECT_EQ(panel.historyDraftError(), std::nullopt);
    EXPECT_EQ(panel.historyRiskMessage(), "当前预算高于默认值 4 倍，请确认磁盘和内存空间充足。");
    EXPECT_EQ(state->settings().historyLimits.maximumRecordCount, 50000);

    // A failed apply leaves the warning as it was.
    panel.setHistoryTotalText("x");
    apply(panel);
    EXPECT_TRUE(panel.historyRiskMessage());

    panel.restoreDefaultHistoryDraft();
    const std::vector<QString> texts{panel.historyCountText(),    panel.historyTextItemText(), panel.historyTotalText(),
                                     panel.historyImageText(),    panel.historyPixelsText(),   panel.historyDiskText(),
                                     panel.historyRetentionText()};
    EXPECT_EQ(texts, (std::vector<QString>{"10000", "1", "64", "10", "40", "1", "30"}));
    EXPECT_EQ(panel.historyDraftError(), std::nullopt);
    EXPECT_EQ(panel.historyRiskMessage(), std::nullopt);
    EXPECT_EQ(state->settings().historyLimits.maximumRecordCount, 50000) << "nothing is applied";
}

TEST_F(HistoryBudgetTest, TheWindowReloadsTheTextsOfAShownHistoryPage) {
    SettingsPanelModel& panel = openHistoryPage();
    panel.setHistoryCountText("123");
    panel.viewDidAppear();
    EXPECT_EQ(panel.historyCountText(), "10000");
}

TEST_F(HistoryBudgetTest, APreviewWithoutStorageSaysWhyAndTheGuardRefusesTheApply) {
    makeState(); // a store that never opened
    SettingsPanelModel& panel = openHistoryPage();
    apply(panel);
    EXPECT_EQ(panel.historyDraftError(), "预算校验失败：无法打开 SQLite 数据库：持久化尚未初始化");

    useJSONBackend();
    AppStateTestAccess::blockWrites(*state);
    apply(panel);
    EXPECT_EQ(panel.historyDraftError(), "数据库处于损坏保护状态，本次预算未应用。");
}

TEST_F(HistoryBudgetTest, ARefusalWithoutAStoreMessageSaysTheHistoryMoved) {
    SettingsPanelModel& panel = openHistoryPage();
    AppStateTestAccess::blockWrites(*state);
    // Someone takes the store's message away as soon as it is written.
    QObject::connect(state.get(), &AppState::persistenceMessageChanged, state.get(), [this] {
        if (state->persistenceMessage()) {
            AppStateTestAccess::clearPersistenceMessage(*state);
        }
    });
    apply(panel);
    EXPECT_EQ(panel.historyDraftError(), "历史数据已变化，请重新预估后再应用。");
}

// The preview and its confirmation on a real SQLite store of ten records.
class HistoryCleanupTest : public HistoryBudgetTest {
protected:
    HistoryCleanupTest() {
        useSQLiteBackend(textRecords(10));
        (void)state->refreshHistoryPage(std::nullopt);
        settle();
    }

    std::int64_t storedRecords() {
        (void)state->refreshHistoryPage(std::nullopt);
        settle();
        return state->historyUsage().recordCount;
    }
};

TEST_F(HistoryCleanupTest, ABudgetThatEvictsNothingAppliesAtOnceAndKeepsTheTyping) {
    SettingsPanelModel& panel = openHistoryPage();
    panel.setHistoryCountText(" 1,000 ");
    apply(panel);
    EXPECT_FALSE(panel.showHistoryCleanupConfirmation());
    EXPECT_EQ(state->settings().historyLimits.maximumRecordCount, 1000);
    EXPECT_EQ(panel.historyDraft().maximumRecordCount, 1000);
    EXPECT_EQ(panel.historyCountText(), " 1,000 ");
}

TEST_F(HistoryCleanupTest, AnEvictingBudgetWaitsForConfirmationThenRewritesTheTexts) {
    SettingsPanelModel& panel = openHistoryPage();
    panel.setHistoryCountText("7");
    apply(panel);
    ASSERT_TRUE(panel.showHistoryCleanupConfirmation());
    ASSERT_TRUE(panel.pendingHistoryPreview());
    const HistoryCleanupPreview preview = *panel.pendingHistoryPreview();
    EXPECT_EQ(preview.recordCount, 3);
    EXPECT_EQ(panel.historyCleanupMessage().toStdString(),
              "预计删除 3 条记录，释放文本 " + ClipboardRecordFactory::fileStyleByteCount(preview.textBytes) +
                  "、图片 " + ClipboardRecordFactory::fileStyleByteCount(preview.imageBytes) + "。");
    EXPECT_EQ(storedRecords(), 10) << "nothing goes before the answer";

    panel.setHistoryCountText(" 7 ");
    panel.confirmHistoryCleanup();
    settle();
    EXPECT_FALSE(panel.showHistoryCleanupConfirmation());
    EXPECT_EQ(storedRecords(), 7);
    EXPECT_EQ(state->settings().historyLimits.maximumRecordCount, 7);
    EXPECT_EQ(panel.historyCountText(), "7");
    EXPECT_EQ(panel.pendingHistoryLimits(), std::nullopt);
    EXPECT_EQ(panel.pendingHistoryPreview(), std::nullopt);
}

TEST_F(HistoryCleanupTest, ACaptureDuringTheQuestionMakesTheConfirmationStale) {
    SettingsPanelModel& panel = openHistoryPage();
    panel.setHistoryCountText("7");
    apply(panel);
    ASSERT_TRUE(panel.showHistoryCleanupConfirmation());

    auto inserted = started(state->insertClipboardPayload(ClipboardPayload::text("新的一条"), std::nullopt,
                                                          std::nullopt, std::stop_token()));
    settle();
    ASSERT_EQ(*inserted, true);

    panel.confirmHistoryCleanup();
    settle();
    EXPECT_EQ(panel.historyDraftError(), "历史预算保存失败：历史数据在确认期间发生变化，请重新预估后再应用。");
    EXPECT_EQ(storedRecords(), 11);
    EXPECT_EQ(state->settings().historyLimits.maximumRecordCount, ClipboardHistoryLimits::defaultRecordCount);
    EXPECT_EQ(panel.pendingHistoryPreview(), std::nullopt);
}

TEST_F(HistoryCleanupTest, CancellingDropsThePendingBudget) {
    SettingsPanelModel& panel = openHistoryPage();
    panel.setHistoryCountText("7");
    apply(panel);
    panel.cancelHistoryCleanup();
    EXPECT_FALSE(panel.showHistoryCleanupConfirmation());
    EXPECT_EQ(panel.pendingHistoryLimits(), std::nullopt);
    panel.confirmHistoryCleanup();
    settle();
    EXPECT_EQ(storedRecords(), 10);
}

// Clearing the history: the count, the question and the outcome.
class ClearHistoryTest : public SettingsPanelFixture {
protected:
    // `count` records, the first `favorites` of them favourites, and `folders` folders.
    void storeHistory(std::uint64_t count, std::uint64_t favorites, int folders = 0) {
        std::vector<ClipboardRecord> records = textRecords(count);
        for (std::uint64_t index = 0; index < favorites; ++index) {
            records[index].favoritedAt = at(0);
        }
        useSQLiteBackend(records);
        for (int index = 0; index < folders; ++index) {
            (void)started(state->createGroup("文件夹" + std::to_string(index), 1, {}, false));
        }
        (void)state->refreshHistoryPage(std::nullopt);
        settle();
    }

    const ClearHistoryQuestion& ask(SettingsPanelModel& panel) {
        const std::size_t asked = clearPrompter->questions.size();
        panel.confirmClearHistory();
        settle();
        EXPECT_EQ(clearPrompter->questions.size(), asked + 1);
        return clearPrompter->questions.back().request;
    }

    void answer(std::optional<bool> alsoFavorites) {
        clearPrompter->questions.back().answer(alsoFavorites);
        settle();
    }
};

TEST_F(ClearHistoryTest, StatesTheFavouritesKeptAndClearsTheRest) {
    storeHistory(120, 20);
    SettingsPanelModel& panel = makeModel();
    const ClearHistoryQuestion& question = ask(panel);
    EXPECT_EQ(question.messageText, "清空剪贴板历史？");
    EXPECT_EQ(question.informativeText, "当前共 120 条记录，其中收藏 20 条默认保留。将删除历史记录和对应的图片，"
                                        "此操作无法撤销；待办和二维码不受影响。");
    EXPECT_EQ(question.checkboxTitle, "同时删除收藏项");
    EXPECT_TRUE(question.checkboxEnabled);
    EXPECT_EQ(question.confirmTitle, "清空");
    EXPECT_EQ(question.cancelTitle, "取消");

    // A second press while the question stands asks nothing more.
    panel.confirmClearHistory();
    settle();
    EXPECT_EQ(clearPrompter->questions.size(), 1u);

    answer(false);
    EXPECT_EQ(panel.clearHistoryMessage(), "已清空 100 条记录。");
    EXPECT_TRUE(panel.clearHistorySucceeded());
    EXPECT_FALSE(panel.isClearingHistory());
    EXPECT_EQ(state->historyUsage().recordCount, 20);
}

TEST_F(ClearHistoryTest, TheOptionNamesTheFoldersAndIsOffWhenNothingWouldBeKept) {
    struct Case {
        const char* name;
        std::uint64_t favorites;
        int folders;
        const char* title;
        bool enabled;
    };
    for (const Case& c :
         {Case{"folders", 0, 2, "同时删除收藏和 2 个收藏夹", true}, Case{"neither", 0, 0, "同时删除收藏项", false}}) {
        SCOPED_TRACE(c.name);
        model.reset();
        makeState();
        std::filesystem::remove_all(support);
        std::filesystem::create_directories(support);
        storeHistory(5, c.favorites, c.folders);
        SettingsPanelModel& panel = makeModel();
        const ClearHistoryQuestion& question = ask(panel);
        EXPECT_EQ(question.checkboxTitle, c.title);
        EXPECT_EQ(question.checkboxEnabled, c.enabled);
        answer(std::nullopt);
        EXPECT_EQ(state->historyUsage().recordCount, 5) << "a cancel clears nothing";
        EXPECT_EQ(panel.clearHistoryMessage(), std::nullopt);
    }
}

TEST_F(ClearHistoryTest, AFailedCountKeepsNoFavouritesAndLeavesTheOptionToTheFolders) {
    storeHistory(5, 2, 1);
    state->databasePersistence().forceClose();
    SettingsPanelModel& panel = makeModel();
    const ClearHistoryQuestion& question = ask(panel);
    EXPECT_NE(question.informativeText.find("当前共 5 条记录，其中收藏 0 条默认保留。"), std::string::npos);
    EXPECT_EQ(question.checkboxTitle, "同时删除收藏和 1 个收藏夹");
    EXPECT_TRUE(question.checkboxEnabled);
}

TEST_F(ClearHistoryTest, OutcomesOfAnEmptyAndARefusedClear) {
    storeHistory(0, 0);
    SettingsPanelModel& panel = makeModel();
    ask(panel);
    answer(true);
    EXPECT_EQ(panel.clearHistoryMessage(), "没有可清空的记录。");
    EXPECT_TRUE(panel.clearHistorySucceeded());

    AppStateTestAccess::blockWrites(*state);
    ask(panel);
    answer(true);
    EXPECT_EQ(panel.clearHistoryMessage(), "数据库处于损坏保护状态，本次删除未写入磁盘。");
    EXPECT_FALSE(panel.clearHistorySucceeded());
}

} // namespace
} // namespace tavrilune::testing
