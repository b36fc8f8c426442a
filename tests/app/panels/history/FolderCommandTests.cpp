#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/panels/history/HistoryTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune::testing {
namespace {

using ID = HistoryPanelItemID;

std::vector<std::string> titles(const std::vector<HistoryMenuEntry>& entries) {
    std::vector<std::string> result;
    for (const HistoryMenuEntry& entry : entries) {
        result.push_back(std::holds_alternative<HistoryMenuEntry::Separator>(entry.kind) ? "—" : entry.title);
    }
    return result;
}

const HistoryMenuEntry& titled(const std::vector<HistoryMenuEntry>& entries, const std::string& title) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.title == title; });
    if (found == entries.end()) {
        throw std::runtime_error("no entry " + title);
    }
    return *found;
}

void choose(const HistoryMenuEntry& entry) { std::get<HistoryMenuEntry::Action>(entry.kind).run(); }

const std::vector<HistoryMenuEntry>& submenu(const HistoryMenuEntry& entry) {
    return std::get<HistoryMenuEntry::Submenu>(entry.kind).entries;
}

class FolderCommandTest : public HistoryModelFixture {
protected:
    FolderCommandTest() {
        start(
            {named(1, "会议纪要：第三季度预算与人员安排的讨论"), named(2, "two"), named(3, "three"), named(4, "four")});
    }

    void click(std::size_t index, std::uint32_t modifiers) { model->handleClick(shown(index), modifiers); }
};

TEST_F(FolderCommandTest, ANewFolderFromCheckedRecordsTakesItsNameFromTheFirstCheckedAndCollects) {
    model->setSelectedItemID(ID::record(uuid(1)));
    click(1, HistoryPanelViewModel::commandFlag);
    click(2, HistoryPanelViewModel::commandFlag);
    model->setSearchText("four");
    scheduler->advance(HistoryPanelViewModel::searchDebounceSeconds);
    settle();
    ASSERT_EQ(shownIDs(), (std::vector<ID>{ID::record(uuid(4))}));

    model->beginNewGroupFromSelection();
    EXPECT_EQ(model->inspectorMode(), HistoryInspectorMode::newGroup());
    EXPECT_EQ(model->groupDraftName(), "会议纪要：第三季度预算与人员安排") << "16 characters of the first checked";
    EXPECT_EQ(model->groupDraftRecordIDs(), (std::vector<Uuid>{uuid(1), uuid(2), uuid(3)}));

    model->setGroupDraftName("   ");
    model->confirmGroupDraft();
    settle();
    EXPECT_TRUE(state->groups().empty()) << "a blank name saves nothing";

    model->setGroupDraftName("季度");
    model->setGroupDraftCollects(true);
    model->confirmGroupDraft();
    settle();
    ASSERT_EQ(state->groups().size(), 1u);
    EXPECT_EQ(state->groups()[0].memberCount, 3);
    EXPECT_EQ(state->collectingGroupID(), state->groups()[0].group.id);
    EXPECT_FALSE(model->isMultiSelecting());
    EXPECT_FALSE(model->inspectorMode());
    EXPECT_EQ(model->feedback(), HistoryFeedback::groupCollecting("季度"));
}

TEST_F(FolderCommandTest, EditingWithTheSwitchOffStopsOnlyThatFolderCollecting) {
    const ClipboardGroup a = *createFolder("A", {});
    const ClipboardGroup b = *createFolder("B", {});
    state->setCollectingGroupID(a.id);

    model->beginEditGroup(b);
    model->confirmGroupDraft();
    settle();
    EXPECT_EQ(state->collectingGroupID(), a.id) << "editing another folder leaves it";

    model->beginEditGroup(a);
    EXPECT_TRUE(model->groupDraftCollects());
    model->setGroupDraftCollects(false);
    model->setGroupDraftName("A2");
    model->confirmGroupDraft();
    settle();
    EXPECT_FALSE(state->collectingGroupID());
    EXPECT_EQ(state->group(a.id)->name, "A2");
    EXPECT_FALSE(model->feedback()) << "a successful edit shows nothing";
}

TEST_F(FolderCommandTest, TheFolderListShowsFiveRecentFoldersThenTheRestByName) {
    for (const char* name : {"项目10", "beta", "项目2", "五", "四", "三", "二", "一"}) {
        clock->advance(1);
        ASSERT_TRUE(createFolder(name, {}));
    }
    const std::vector<HistoryMenuEntry> entries = model->addToGroupEntries({uuid(1)});
    EXPECT_EQ(titles(entries),
              (std::vector<std::string>{"一", "二", "三", "四", "五", "更多收藏夹", "—", "新建收藏夹…"}));
    EXPECT_EQ(titles(submenu(entries[5])), (std::vector<std::string>{"beta", "项目2", "项目10"}));
    EXPECT_NE(entries[0].id, model->addToGroupEntries({uuid(1)})[0].id) << "every build draws new ids";
}

TEST_F(FolderCommandTest, AFolderHoldingOneOfTwoCheckedRecordsIsUncheckedAndChoosingItAddsBoth) {
    const ClipboardGroup work = *createFolder("Work", {uuid(1)});
    model->setSelectedItemID(ID::record(uuid(1)));
    click(1, HistoryPanelViewModel::commandFlag);
    model->openFolder(work.id);
    settle();
    ASSERT_EQ(model->folderGrid().members().size(), 1u);

    const std::vector<HistoryMenuEntry> entries = model->addToGroupEntries(model->multiSelection());
    EXPECT_FALSE(titled(entries, "Work").isChecked);
    choose(titled(entries, "Work"));
    settle();
    EXPECT_EQ(model->feedback(), HistoryFeedback::addedToGroup("Work", 2));
    EXPECT_FALSE(model->isMultiSelecting());
    EXPECT_EQ(model->folderGrid().members().size(), 2u) << "the open grid shows the new member";

    model->enterMultiSelect();
    const std::vector<HistoryMenuEntry> again = model->addToGroupEntries({uuid(1), uuid(2)});
    ASSERT_TRUE(titled(again, "Work").isChecked);
    choose(titled(again, "Work"));
    settle();
    EXPECT_EQ(model->feedback(), HistoryFeedback::removedFromGroup("Work"));
    EXPECT_TRUE(model->isMultiSelecting()) << "removing keeps the mode";
}

TEST_F(FolderCommandTest, RecordMenusFollowTheRecordAndWhereItIsShown) {
    const ClipboardRecord link =
        testing::recordFixture(uuid(8), ClipboardKind::link, "https://example.com/a",
                               std::string("https://example.com/a"), std::string("https://example.com/a"));
    const ClipboardRecord image = testing::recordFixture(uuid(9), ClipboardKind::image, "图片", std::nullopt,
                                                         std::nullopt, std::string("/tmp/a.png"));
    const ClipboardGroup one = *createFolder("One", {uuid(2)});
    const ClipboardGroup x = *createFolder("X", {uuid(3)});
    ASSERT_TRUE(createFolder("Y", {uuid(3)}));
    ASSERT_TRUE(createFolder("Z", {uuid(3)}));
    (void)x;

    struct Row {
        const char* name;
        HistoryPanelItem item;
        std::vector<std::string> titles;
    };
    const Row rows[] = {
        {"text",
         HistoryPanelItem::record(named(1, "t")),
         {"粘贴", "收藏", "收藏到", "转为待办", "生成二维码", "—", "删除"}},
        {"link",
         HistoryPanelItem::record(link),
         {"粘贴", "收藏", "收藏到", "转为待办", "生成二维码", "打开链接", "—", "删除"}},
        {"image", HistoryPanelItem::record(image), {"粘贴", "收藏", "收藏到", "转为待办", "—", "删除"}},
        {"in one folder",
         HistoryPanelItem::record(state->records()[1]),
         {"粘贴", "取消收藏", "收藏到", "打开收藏夹「One」", "转为待办", "生成二维码", "—", "删除"}},
        {"in three folders",
         HistoryPanelItem::record(state->records()[2]),
         {"粘贴", "取消收藏", "收藏到", "打开收藏夹", "转为待办", "生成二维码", "—", "删除"}},
        {"member",
         HistoryPanelItem::member(one.id, state->records()[1]),
         {"粘贴", "取消收藏", "收藏到", "转为待办", "生成二维码", "—", "移出「One」", "删除"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(titles(model->menuEntries(row.item)), row.titles) << row.name;
    }
    EXPECT_EQ(titles(submenu(titled(model->menuEntries(rows[4].item), "打开收藏夹"))),
              (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_TRUE(titled(model->menuEntries(rows[5].item), "删除").isDestructive);

    choose(titled(model->menuEntries(rows[1].item), "打开链接"));
    EXPECT_EQ(urlOpener->opened, (std::vector<std::string>{"https://example.com/a"}));

    choose(titled(model->menuEntries(rows[3].item), "打开收藏夹「One」"));
    EXPECT_EQ(model->selectedItemID(), ID::record(uuid(2)));
    EXPECT_EQ(model->folderAnchorID(), ID::record(uuid(2)));
    EXPECT_EQ(model->folderGrid().openFolderID(), one.id);
}

TEST_F(FolderCommandTest, ATodoFromAMemberTileSelectsItDetachedAndClosesTheGrid) {
    const ClipboardGroup one = *createFolder("One", {uuid(2)});
    model->openFolder(one.id);
    settle();
    const HistoryPanelItem member = HistoryPanelItem::member(one.id, model->folderGrid().members()[0]);
    const std::vector<HistoryMenuEntry> entries = model->folderGrid().menuEntries(one.id, member.asMember()->record);

    choose(titled(entries, "转为待办"));
    EXPECT_EQ(model->selectedItemID(), member.id());
    EXPECT_FALSE(model->folderGrid().openFolderID());
    EXPECT_EQ(model->inspectorMode(), HistoryInspectorMode::todo());
    EXPECT_EQ(model->todoTitle(), "two");
}

TEST_F(FolderCommandTest, TodoAndQRCodeMenusAndAMenuOutlivingItsModel) {
    const TodoItem todo{uuid(90),     "t",          "",   true, "最近待办", std::nullopt, TodoPriority::normal,
                        std::nullopt, std::nullopt, at(0)};
    EXPECT_EQ(titles(model->menuEntries(HistoryPanelItem::todo(todo))),
              (std::vector<std::string>{"粘贴", "标记为未完成", "在待办面板中查看", "—", "删除"}));
    const QRCodeRecord code = state->createQRCode(named(1, "t"), "hello");
    const std::vector<HistoryMenuEntry> qr = model->menuEntries(HistoryPanelItem::qrCode(code));
    EXPECT_EQ(titles(qr), (std::vector<std::string>{"粘贴", "复制图片", "—", "删除"}));
    choose(titled(qr, "复制图片"));
    EXPECT_EQ(model->feedback(), HistoryFeedback::of(HistoryFeedback::Case::qrCodeCopied));
    pasteboard->refusesWrites = true;
    choose(titled(qr, "复制图片"));
    EXPECT_EQ(model->feedback()->message(), "二维码图片复制失败");
    // A stored path that leads through a link is not followed.
    pasteboard->refusesWrites = false;
    const std::size_t writes = pasteboard->writes.size();
    std::filesystem::rename(code.imagePath, code.imagePath + ".real");
    std::filesystem::create_symlink(code.imagePath + ".real", code.imagePath);
    choose(titled(qr, "复制图片"));
    EXPECT_EQ(model->feedback()->message(), "二维码图片复制失败");
    EXPECT_EQ(pasteboard->writes.size(), writes);

    const std::vector<HistoryMenuEntry> kept = model->menuEntries(HistoryPanelItem::record(state->records()[0]));
    forwarding.reset();
    model.reset();
    choose(titled(kept, "删除"));
    settle();
    EXPECT_EQ(state->records().size(), 4u) << "a menu kept after its model is gone runs nothing";
}

} // namespace
} // namespace tavrilune::testing
