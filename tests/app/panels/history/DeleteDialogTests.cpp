#include <QQmlComponent>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/panels/history/HistoryDeleteDialogModel.h"
#include "app/panels/history/HistoryKeyCodes.h"
#include "tests/app/panels/history/FolderPopoverTestSupport.h"

namespace tavrilune {
namespace {

using testing::key;
using testing::textRecords;

// The dialog in its scrim over a panel-sized area whose own clicks are counted, on the
// panel model of a real store. Counts come back only when the test drains the executor.
class DeleteDialogTest : public testing::HistoryViewFixture {
protected:
    void open(HistoryFilter filter, std::uint64_t records = 3) {
        start(textRecords(records));
        model->setSelectedFilter(filter);
        settle();
        model->requestDeleteConfirmation();
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Tavrilune.History

Item {
    id: root
    required property HistoryPanelViewModel model
    property int clicksBehind: 0
    width: 480; height: 245
    MouseArea { anchors.fill: parent; onClicked: root.clicksBehind++ }
    HistoryDeleteConfirmationScrim {
        HistoryDeleteConfirmationDialog {
            objectName: "dialog"
            dialog: HistoryDeleteDialogModel { panelModel: root.model }
        }
    }
}
)",
                          QUrl("qrc:/tests/DeleteDialogScene.qml"));
        auto window = std::make_unique<QQuickWindow>();
        window->resize(480, 245);
        scene = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"model", QVariant::fromValue(model.get())}}));
        ASSERT_NE(scene, nullptr) << component.errorString().toStdString();
        scene->setParent(window.get());
        scene->setParentItem(window->contentItem());
        window->show();
        windows.push_back(std::move(window));
        QCoreApplication::processEvents();
    }

    // Waits for the store's queue, then delivers the oldest answer only.
    void deliverOneAnswer() {
        (void)state->databasePersistence().isUsingSQLite();
        executor->runOne();
        QCoreApplication::processEvents();
    }

    QString text(const char* name) { return child(*scene, name)->property("text").toString(); }
    bool visible(const char* name) { return child(*scene, name)->isVisible(); }
    bool focused(const char* name) { return child(*scene, name)->property("isFocused").toBool(); }

    QQuickItem* scene = nullptr;
};

TEST_F(DeleteDialogTest, WhileCountingItSaysSoAndDeletesAllTheSame) {
    open(HistoryFilter::all, 1234);
    EXPECT_EQ(text("dialogTitle"), "删除全部历史记录？");
    EXPECT_EQ(text("dialogDetail"), "正在统计记录数量…");
    EXPECT_TRUE(child(*scene, "deleteButton")->isEnabled());
    EXPECT_FALSE(visible("deleteAllOption"));
    EXPECT_TRUE(visible("includeFavoritesOption"));
    EXPECT_EQ(text("keyHint"), QString::fromUtf8("← → 切换\u3000↩ 执行"));

    deliverOneAnswer();
    EXPECT_EQ(text("dialogDetail"), "将删除 1234 条记录，删除后无法恢复。");
}

TEST_F(DeleteDialogTest, NothingToDeleteDisablesDeleteAndFocusesCancel) {
    open(HistoryFilter::image);
    EXPECT_EQ(text("dialogTitle"), "删除全部图片记录？");
    EXPECT_TRUE(visible("deleteAllOption"));
    EXPECT_TRUE(visible("includeFavoritesOption"));
    model->handleDeleteConfirmationKey(key(HistoryKeyCodes::right));
    QCoreApplication::processEvents();
    EXPECT_TRUE(focused("deleteButton"));

    deliverOneAnswer();
    EXPECT_EQ(text("dialogDetail"), "没有可删除的记录。");
    EXPECT_FALSE(child(*scene, "deleteButton")->isEnabled());
    EXPECT_TRUE(focused("cancelButton"));
    EXPECT_FALSE(focused("deleteButton"));
}

TEST_F(DeleteDialogTest, AToggleWhileCountingWaitsForItsOwnAnswerAndDropsTheOldOne) {
    open(HistoryFilter::favorites);
    EXPECT_EQ(text("dialogTitle"), "删除全部收藏？");
    EXPECT_TRUE(visible("deleteAllOption"));
    EXPECT_FALSE(visible("includeFavoritesOption"));

    click(*child(*scene, "deleteAllOption"));
    EXPECT_EQ(text("dialogTitle"), "删除全部历史记录？");
    EXPECT_TRUE(model->deleteConfirmation()->deleteAll());

    deliverOneAnswer();
    EXPECT_EQ(text("dialogDetail"), "正在统计记录数量…") << "the favourites' count is stale";
    deliverOneAnswer();
    EXPECT_EQ(text("dialogDetail"), "将删除 3 条记录，删除后无法恢复。");
}

TEST_F(DeleteDialogTest, AnAnswerAfterTheDialogClosedChangesNothing) {
    open(HistoryFilter::all);
    model->handleDeleteConfirmationKey(key(HistoryKeyCodes::escape));
    deliverOneAnswer();
    EXPECT_FALSE(model->deleteConfirmation());
    EXPECT_EQ(text("dialogTitle"), "删除全部历史记录？") << "the neutral confirmation while it fades";
}

TEST_F(DeleteDialogTest, AClickOnTheScrimKeepsTheDialogAndReachesNothingBehind) {
    open(HistoryFilter::all);
    const auto selection = model->selectedItemID();
    QQuickItem* scrim = child(*scene, "scrimCatcher");
    ASSERT_NE(scrim, nullptr);
    QQuickWindow& window = *scene->window();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(10, 10), QPointF(10, 10), window.mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }
    EXPECT_TRUE(model->deleteConfirmation());
    EXPECT_EQ(scene->property("clicksBehind").toInt(), 0);
    EXPECT_EQ(model->selectedItemID(), selection);
}

TEST_F(DeleteDialogTest, ArrowsMoveTheFocusAndReturnDeletesThroughTheKeyMap) {
    open(HistoryFilter::all);
    deliverOneAnswer();
    EXPECT_TRUE(focused("cancelButton"));
    EXPECT_EQ(model->handleDeleteConfirmationKey(key(HistoryKeyCodes::right)), true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(focused("deleteButton"));
    EXPECT_EQ(model->handleDeleteConfirmationKey(key(HistoryKeyCodes::left)), true);
    EXPECT_TRUE(focused("cancelButton"));
    model->handleDeleteConfirmationKey(key(HistoryKeyCodes::right));
    model->handleDeleteConfirmationKey(key(HistoryKeyCodes::returnKey));
    settle();
    EXPECT_FALSE(model->deleteConfirmation());
    EXPECT_TRUE(state->records().empty());
}

TEST(DeleteDialogModelTest, AFailedCountIsUnknownAndDeletingStaysPossible) {
    std::optional<HistoryDeleteConfirmation> state =
        HistoryDeleteConfirmation(HistoryDeleteConfirmation::Scope::kind(HistoryQuery::Kind::image), "图片");
    std::vector<HistoryDeletion> counted;
    std::vector<HistoryDeletion> confirmed;
    HistoryDeleteDialogModel dialog;
    dialog.configure({[&] { return state; }, [&](HistoryDeleteConfirmation next) { state = std::move(next); },
                      [&](HistoryDeletion deletion, std::function<void(std::optional<std::int64_t>)> answer) {
                          counted.push_back(deletion);
                          answer(std::nullopt);
                      },
                      [&] { state.reset(); }, [&](HistoryDeletion deletion) { confirmed.push_back(deletion); }});
    EXPECT_EQ(counted.size(), 1u);
    EXPECT_EQ(dialog.detail(), "正在统计记录数量…");
    EXPECT_TRUE(dialog.canConfirm());
    dialog.refresh();
    EXPECT_EQ(counted.size(), 1u) << "one count per distinct deletion";
    dialog.confirm();
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0], state->deletion());
}

} // namespace
} // namespace tavrilune
