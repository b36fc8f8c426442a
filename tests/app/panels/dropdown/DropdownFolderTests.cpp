#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QColor>
#include <gtest/gtest.h>

#include "app/panels/history/FolderGridState.h"
#include "app/panels/history/HistoryKeyCodes.h"
#include "core/clipboard/PasteboardTypes.h"
#include "core/history/ClipboardGroupColors.h"
#include "core/model/HotKey.h"
#include "core/model/QuickAction.h"
#include "tests/app/panels/dropdown/DropdownTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;
using Tab = MenuBarDropdownTab;

KeyEvent returnKey() { return KeyEvent{HistoryKeyCodes::returnKey, 0, "", false}; }

std::vector<std::string> titles(const std::vector<HistoryMenuEntry>& entries) {
    std::vector<std::string> result;
    for (const HistoryMenuEntry& entry : entries) {
        result.push_back(std::holds_alternative<HistoryMenuEntry::Separator>(entry.kind) ? "—" : entry.title);
    }
    return result;
}

class DropdownFolderTest : public DropdownFixture {
protected:
    ClipboardGroup folder(std::string name, std::int64_t color, std::vector<Uuid> members = {}, bool collects = false) {
        auto created = started(state->createGroup(std::move(name), color, std::move(members), collects));
        settle();
        EXPECT_TRUE(created->has_value() && created->value().has_value());
        return created->value().value_or(ClipboardGroup{});
    }

    static ClipboardRecord favourite(std::uint64_t n, std::string preview) {
        ClipboardRecord record = textRecord(n, -static_cast<double>(n));
        record.preview = preview;
        record.text = preview;
        record.contentHash = "hash " + std::to_string(n);
        record.favoritedAt = at(-static_cast<double>(n));
        return record;
    }

    std::optional<std::string> copiedPNG() const { return pasteboard->lastWritten(PasteboardTypes::png); }
};

TEST_F(DropdownFolderTest, ReturnActsOnTheSelectedItemOfEachTab) {
    useSQLiteBackend({favourite(1, "收藏一"), textRecord(2, -2)});
    const ClipboardGroup work = folder("工作", 0, {uuid(1)});
    ASSERT_TRUE(state->addTodo(TodoItem{uuid(50), "待办", "", false, "最近待办", std::nullopt, TodoPriority::normal,
                                        std::nullopt, std::nullopt, at(1)}));
    MenuBarDropdownModel& panel = makeModel(false);
    settle();

    // Favourites: the folder first (Return opens it, again closes it), then the cards.
    EXPECT_EQ(panel.currentItemIDs(), (std::vector<Uuid>{work.id, uuid(1)}));
    EXPECT_TRUE(panel.handleKey(returnKey(), false));
    EXPECT_EQ(panel.folderGrid().openFolderID(), work.id);
    EXPECT_TRUE(panel.folderGrid().isAnchor(FolderGridState::Anchor(work.id)));
    EXPECT_TRUE(panel.handleKey(returnKey(), false));
    EXPECT_EQ(panel.folderGrid().openFolderID(), std::nullopt);
    panel.setSelectedIndex(1);
    EXPECT_TRUE(panel.handleKey(returnKey(), false));
    EXPECT_EQ(pasted, std::vector<Uuid>{uuid(1)});

    panel.setSelectedTab(Tab::text);
    panel.setSelectedIndex(1);
    EXPECT_TRUE(panel.handleKey(returnKey(), false));
    EXPECT_EQ(pasted.back(), uuid(2));

    panel.setSelectedTab(Tab::todos);
    EXPECT_TRUE(panel.handleKey(returnKey(), false));
    EXPECT_TRUE(state->todos().front().isCompleted);
    EXPECT_EQ(closes, 0);
}

TEST_F(DropdownFolderTest, AQRCodeIsCopiedAsItsFilesBytesAndOnlyARegularFileUpTo16MiB) {
    useSQLiteBackend({textRecord(1, -1)});
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    const QRCodeRecord code = state->createQRCode(textRecord(1, -1), "https://example.com/qr");
    panel.setSelectedTab(Tab::qrCodes);
    EXPECT_TRUE(panel.handleKey(returnKey(), false));
    EXPECT_EQ(copiedPNG(), readBytes(code.imagePath));
    EXPECT_EQ(closes, 1);

    const fs::path picture = code.imagePath;
    const fs::path elsewhere = support / "elsewhere.png";
    fs::copy_file(picture, elsewhere);
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"missing", [&] { fs::remove(picture); }},
        {"a symbolic link", [&] { fs::create_symlink(elsewhere, picture); }},
        {"over 16 MiB",
         [&] {
             std::ofstream big(picture, std::ios::binary);
             big << readBytes(elsewhere) << std::string(16 * 1024 * 1024, '\0');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(picture);
        c.make();
        const std::size_t writes = pasteboard->writes.size();
        EXPECT_TRUE(panel.handleKey(returnKey(), false)) << "the key still counts as used";
        EXPECT_EQ(pasteboard->writes.size(), writes);
        EXPECT_EQ(closes, 1);
    }
}

TEST_F(DropdownFolderTest, TheSearchFiltersFoldersByNameAndTheRowsCountThem) {
    useSQLiteBackend({favourite(1, "收藏一")});
    folder("A-B", 0);
    folder("其他", 1);
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    EXPECT_EQ(panel.visibleFolderCount(), 2);
    const auto keys = [&] {
        std::vector<QString> result;
        for (const auto& row : panel.favoriteRows()->rows()) {
            result.push_back(row.key);
        }
        return result;
    };
    ASSERT_EQ(keys().size(), 4u);
    EXPECT_EQ(keys().front(), "foldersTitle");
    EXPECT_EQ(panel.favoriteRows()->rows().front().values.value("count").toInt(), 2);
    EXPECT_EQ(keys()[2], "recordsTitle");
    EXPECT_EQ(keys().back(), "masonry");

    panel.setSearchText("ab");
    scheduler->advance(MenuBarDropdownModel::searchDebounceSeconds);
    settle();
    ASSERT_EQ(panel.visibleFolders().size(), 1u);
    EXPECT_EQ(panel.visibleFolders().front().group.name, "A-B");
    EXPECT_EQ(panel.favoriteRows()->rows().front().values.value("count").toInt(), 1);

    panel.setSearchText("ba");
    scheduler->advance(MenuBarDropdownModel::searchDebounceSeconds);
    settle();
    EXPECT_TRUE(panel.visibleFolders().empty());
    EXPECT_EQ(keys(), std::vector<QString>{"masonry"});
}

TEST_F(DropdownFolderTest, TilesTakeTheirColourFromTheLowThreeBitsAndCardsShowTheirQuickKeys) {
    useSQLiteBackend();
    folder("九", 9);
    folder("负一", -1);
    state->updateSettings([](AppSettings& settings) {
        for (QuickActionBinding& binding : settings.quickActions) {
            binding.hotKey = HotKey::unset();
        }
        settings.quickActions.push_back(QuickActionBinding{uuid(900), QuickAction::paste, QuickActionSource::favorites,
                                                           2, HotKey{19, HotKey::commandFlag | HotKey::optionFlag}});
    });
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    const QVariantMap pair = panel.favoriteRows()->rows()[1].values;
    const auto colorOf = [](const QVariant& tile) { return tile.toMap().value("folderColor").value<QColor>(); };
    const auto expected = [](std::size_t index) {
        const ThemeColor& color = ClipboardGroupColors::all()[index];
        return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                                static_cast<float>(color.blue));
    };
    // The newest folder comes first.
    EXPECT_EQ(colorOf(pair.value("left")).rgb(), expected(7).rgb());
    EXPECT_EQ(colorOf(pair.value("right")).rgb(), expected(1).rgb());
    EXPECT_EQ(panel.quickPasteKeyText(1), QStringLiteral("Ctrl+Alt+2"));
    EXPECT_EQ(panel.quickPasteKeyText(0), QString());
    EXPECT_EQ(panel.quickPasteKeyText(5), QString());
}

TEST_F(DropdownFolderTest, MenuTitlesFollowTheStateAtTheMomentOfTheClick) {
    ClipboardRecord plain = textRecord(2, -2);
    useSQLiteBackend({favourite(1, "收藏一"), plain});
    const ClipboardGroup work = folder("工作", 0, {uuid(1)});
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    EXPECT_EQ(titles(panel.folderMenuEntries(work)),
              (std::vector<std::string>{"打开", "重命名和颜色…", "开始收集", "—", "删除收藏夹"}));
    state->setCollectingGroupID(work.id);
    EXPECT_EQ(titles(panel.folderMenuEntries(work))[2], "停止收集");

    EXPECT_EQ(titles(panel.memberMenuEntries(favourite(1, "收藏一"), work.id)),
              (std::vector<std::string>{"粘贴", "取消收藏", "收藏到", "移出「工作」", "—", "删除"}));
    EXPECT_EQ(titles(panel.memberMenuEntries(plain, uuid(777))),
              (std::vector<std::string>{"粘贴", "收藏", "收藏到", "—", "删除"}));
}

TEST_F(DropdownFolderTest, DeletingTheOpenFolderClosesItsFlyoutFirstAndPasteNeedsAnOpenFolder) {
    useSQLiteBackend({favourite(1, "收藏一")});
    const ClipboardGroup work = folder("工作", 0, {uuid(1)});
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    const auto members = panel.memberMenuEntries(favourite(1, "收藏一"), work.id);
    choose(members, "粘贴");
    EXPECT_TRUE(pasted.empty());

    panel.folderGrid().open(work.id, work.id);
    settle();
    choose(members, "粘贴");
    EXPECT_EQ(pasted, std::vector<Uuid>{uuid(1)});
    EXPECT_EQ(panel.folderGrid().openFolderID(), std::nullopt);

    panel.folderGrid().open(work.id, work.id);
    settle();
    choose(panel.folderMenuEntries(work), "删除收藏夹");
    EXPECT_EQ(panel.folderGrid().openFolderID(), std::nullopt);
    EXPECT_EQ(state->groups().size(), 1u) << "the flyout closed before the deletion finished";
    settle();
    EXPECT_TRUE(state->groups().empty());
}

TEST_F(DropdownFolderTest, ANewFolderIsNamedAfterItsFirstRecordAndTakesTheNextColour) {
    ClipboardRecord long_ = favourite(1, "\n一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十😀");
    ClipboardRecord blanks = favourite(2, "   \n\t");
    ClipboardRecord empty = favourite(3, "");
    useSQLiteBackend({long_, blanks, empty});
    folder("七", 7);
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    struct Case {
        const char* name;
        std::vector<Uuid> ids;
        std::string expected;
    };
    const Case cases[] = {
        {"first 16 graphemes of the first line", {uuid(1)}, "一二三四五六七八九十一二三四五六"},
        {"blank line", {uuid(2)}, "新收藏夹"},
        {"empty preview", {uuid(3)}, "新收藏夹"},
        {"not loaded", {uuid(99)}, "新收藏夹"},
        {"no records", {}, "新收藏夹"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.beginNewFolder(c.ids);
        ASSERT_TRUE(panel.folderEditor());
        EXPECT_EQ(panel.folderEditor()->name, c.expected);
        EXPECT_EQ(panel.folderEditor()->colorIndex, 0) << "the colour after 7";
        EXPECT_EQ(panel.folderEditor()->recordIDs, c.ids);
        EXPECT_EQ(panel.editorRecordCount(), static_cast<int>(c.ids.size()));
    }
}

TEST_F(DropdownFolderTest, SavingTheEditorCreatesOrRenamesAndSetsCollectingOnlyAfterASuccessfulWrite) {
    useSQLiteBackend({favourite(1, "收藏一")});
    const ClipboardGroup other = folder("别的", 3, {}, true);
    MenuBarDropdownModel& panel = makeModel(false);
    settle();

    panel.beginNewFolder({uuid(1)});
    panel.setEditorName(QStringLiteral("新的"));
    panel.setEditorCollects(true);
    panel.saveFolderEditor();
    EXPECT_FALSE(panel.isEditorShown()) << "the card closes before the write";
    settle();
    ASSERT_EQ(state->groups().size(), 2u);
    const ClipboardGroup created = state->groups().front().group;
    EXPECT_EQ(created.name, "新的");
    EXPECT_EQ(state->collectingGroupID(), created.id);

    // Collect off on another folder leaves the collecting folder alone; on its own clears it.
    panel.folderGrid().onEdit(other);
    EXPECT_EQ(panel.editorName(), QStringLiteral("别的"));
    EXPECT_FALSE(panel.editorCollects());
    panel.saveFolderEditor();
    settle();
    EXPECT_EQ(state->collectingGroupID(), created.id);
    panel.folderGrid().onEdit(*state->group(created.id));
    EXPECT_TRUE(panel.editorCollects());
    panel.setEditorCollects(false);
    panel.setEditorColorIndex(5);
    panel.saveFolderEditor();
    settle();
    EXPECT_EQ(state->collectingGroupID(), std::nullopt);
    EXPECT_EQ(state->group(created.id)->colorIndex, 5);

    // Under the corruption guard the card closes and nothing changes.
    AppStateTestAccess::blockWrites(*state);
    panel.folderGrid().onEdit(*state->group(created.id));
    panel.setEditorName(QStringLiteral("改不了"));
    panel.setEditorCollects(true);
    panel.saveFolderEditor();
    settle();
    EXPECT_FALSE(panel.isEditorShown());
    EXPECT_EQ(state->group(created.id)->name, "新的");
    EXPECT_EQ(state->collectingGroupID(), std::nullopt);
}

} // namespace
} // namespace tavrilune::testing
