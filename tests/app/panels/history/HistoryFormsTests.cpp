#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <gtest/gtest.h>

#include "app/panels/design/MenuChipMenus.h"
#include "app/panels/design/ThemedMenu.h"
#include "tests/app/panels/history/FolderPopoverTestSupport.h"

namespace tavrilune {
namespace {

using testing::textRecords;
using testing::uuid;

class HistoryFormsTest : public testing::HistoryViewFixture {
protected:
    void SetUp() override { start(textRecords(3)); }

    QQuickItem* showPanel(const char* file) {
        QQuickItem* panel = show(file, {{"model", QVariant::fromValue(model.get())}}, {480, 200});
        if (panel) {
            panel->setSize(QSizeF(480, 200));
            panel->window()->requestActivate();
            QCoreApplication::processEvents();
        }
        return panel;
    }

    static QString text(QQuickItem& root, const char* name) { return child(root, name)->property("text").toString(); }
};

TEST_F(HistoryFormsTest, ANewFolderOfThreeRecordsCountsThemAndTakesTheNameAsItIsTyped) {
    model->beginNewGroup({uuid(1), uuid(2), uuid(3)});
    model->setGroupDraftName("");
    QQuickItem* editor = showPanel("GroupEditorPanel.qml");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(text(*editor, "editorTitle"), "新建收藏夹");
    EXPECT_EQ(text(*editor, "confirmButton"), "新建");
    EXPECT_TRUE(child(*editor, "recordCount")->isVisible());
    EXPECT_EQ(text(*editor, "recordCount"), "放入 3 条");

    type(*editor, Qt::Key_A, "a");
    type(*editor, Qt::Key_B, "b");
    EXPECT_EQ(model->groupDraftName(), "ab") << "typing goes into the name at once";
}

TEST_F(HistoryFormsTest, ABlankNameDisablesTheButtonAndReturnDoesNothing) {
    model->beginNewGroup({uuid(1)});
    model->setGroupDraftName(" \t\n ");
    QQuickItem* editor = showPanel("GroupEditorPanel.qml");
    EXPECT_FALSE(child(*editor, "confirmButton")->isEnabled());
    type(*editor, Qt::Key_Return);
    settle();
    EXPECT_TRUE(state->groups().empty());

    model->setGroupDraftName(" 周报 ");
    EXPECT_TRUE(child(*editor, "confirmButton")->isEnabled());
    type(*editor, Qt::Key_Return);
    settle();
    ASSERT_EQ(state->groups().size(), 1u);
    EXPECT_EQ(state->groups()[0].group.name, "周报");
}

TEST_F(HistoryFormsTest, EditingAFolderRetitlesTheFormAndDropsTheCount) {
    model->beginNewGroup({uuid(1), uuid(2)});
    QQuickItem* editor = showPanel("GroupEditorPanel.qml");
    EXPECT_TRUE(child(*editor, "recordCount")->isVisible());

    model->beginEditGroup(*createFolder("周报", {uuid(1)}));
    EXPECT_EQ(text(*editor, "editorTitle"), "编辑收藏夹");
    EXPECT_EQ(text(*editor, "confirmButton"), "保存");
    EXPECT_FALSE(child(*editor, "recordCount")->isVisible());

    model->setSelectedItemID(std::nullopt);
    model->beginNewGroup({});
    EXPECT_FALSE(child(*editor, "recordCount")->isVisible()) << "no records, no count";
}

TEST_F(HistoryFormsTest, AnIndexBeyondThePaletteShowsItsColourAndAClickStoresAPaletteIndex) {
    model->beginNewGroup({uuid(1)});
    model->setGroupDraftColorIndex(9);
    QQuickItem* editor = showPanel("GroupEditorPanel.qml");
    for (int index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        QQuickItem* swatch = child(*editor, ("swatch" + std::to_string(index)).c_str());
        EXPECT_EQ(swatch->property("isSelected").toBool(), index == 1);
        EXPECT_EQ(child(*swatch, "swatchRing")->opacity(), index == 1 ? 0.9 : 0.0);
    }
    click(*child(*editor, "swatch5"));
    EXPECT_EQ(model->groupDraftColorIndex(), 5);
}

class InspectorTest : public HistoryFormsTest {
protected:
    // The menu the priority button opened, if any.
    static QMenu* priorityMenu(QQuickItem& form) {
        auto* menus = child(form, "priorityMenu")->findChild<MenuChipMenus*>();
        return menus ? menus->currentMenu() : nullptr;
    }

    static void choosePriority(QQuickItem& form, const QString& title) {
        click(*child(form, "priorityMenu"));
        QMenu* menu = priorityMenu(form);
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() == title) {
                action->trigger();
            }
        }
        menu->close();
    }
};

// The priorities open as the program's own menu, in the theme's colours as every other
// menu, not as a list of the toolkit's default style.
TEST_F(InspectorTest, ThePriorityIsChosenFromTheThemedMenuWithTheCurrentOneChecked) {
    model->openInspector(HistoryInspectorMode::todo());
    QQuickItem* inspector = showPanel("HistoryFormsPanel.qml");
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(text(*child(*inspector, "priorityMenu"), "priorityTitle"), "普通");

    click(*child(*inspector, "priorityMenu"));
    QMenu* menu = priorityMenu(*inspector);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->style(), &ThemedMenu::style());
    QStringList titles;
    QStringList checked;
    for (QAction* action : menu->actions()) {
        titles << action->text();
        if (action->isChecked()) {
            checked << action->text();
        }
    }
    EXPECT_EQ(titles, (QStringList{"低", "普通", "高"}));
    EXPECT_EQ(checked, QStringList{"普通"});
    menu->actions().at(0)->trigger();
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->priority(), TodoPriority::low);
    EXPECT_EQ(text(*child(*inspector, "priorityMenu"), "priorityTitle"), "低");
}

TEST_F(InspectorTest, WithoutARecordNothingCanBeCreatedAndTheQRFieldSaysWhy) {
    model->openInspector(HistoryInspectorMode::qrCode());
    QQuickItem* inspector = showPanel("HistoryFormsPanel.qml");
    ASSERT_NE(inspector, nullptr);
    EXPECT_TRUE(child(*inspector, "createButton")->isEnabled());
    EXPECT_EQ(text(*inspector, "createButton"), "生成二维码");
    EXPECT_FALSE(child(*inspector, "priorityMenu")->isVisible());

    model->setSelectedItemID(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(child(*inspector, "createButton")->isEnabled());
    EXPECT_FALSE(child(*inspector, "qrField")->isEnabled());
    EXPECT_EQ(child(*inspector, "qrField")->property("placeholder").toString(), "当前记录不支持二维码");

    click(*child(*inspector, "mode-todo"));
    EXPECT_EQ(*model->inspectorMode(), HistoryInspectorMode::qrCode()) << "the switch changes nothing without a record";
    EXPECT_FALSE(child(*inspector, "createButton")->isEnabled());
}

TEST_F(InspectorTest, TickingTheDueDateTakesTheStartOfTodayAndItsCalendarOpensAsAWindowOfItsOwn) {
    model->openInspector(HistoryInspectorMode::todo());
    QQuickItem* inspector = showPanel("HistoryFormsPanel.qml");
    EXPECT_TRUE(child(*inspector, "priorityMenu")->isVisible());
    EXPECT_FALSE(child(*inspector, "dueDateButton")->isVisible());
    click(*child(*inspector, "dueDateCheckBox"));
    ASSERT_TRUE(model->dueDate());
    EXPECT_EQ(*model->dueDate(), Calendar("Asia/Shanghai").startOfDay(clock->now()));

    QQuickItem* button = child(*inspector, "dueDateButton");
    ASSERT_TRUE(button->isVisible());
    click(*button);
    QQuickWindow* calendar = nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == "dueDateCalendarWindow") {
            calendar = qobject_cast<QQuickWindow*>(window);
        }
    }
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_NE(calendar, inspector->window());
    EXPECT_EQ(calendar->transientParent(), inspector->window());
    // The whole month page shows, taller than the drawer's 200-point content row.
    QQuickItem* month = calendar->contentItem()->findChild<QQuickItem*>("dueDateMonthGrid");
    ASSERT_NE(month, nullptr);
    const QRectF monthRect = month->mapRectToScene(QRectF(0, 0, month->width(), month->height()));
    EXPECT_GT(calendar->height(), 200);
    EXPECT_LE(monthRect.bottom(), calendar->height());
    calendar->close();

    // With the button at the screen's right edge, the page opens within the screen.
    const QRect screen = inspector->window()->screen()->geometry();
    const QPointF buttonOnScreen = button->mapToGlobal(QPointF(0, 0));
    inspector->window()->setX(inspector->window()->x() + screen.right() - 20 - static_cast<int>(buttonOnScreen.x()));
    QCoreApplication::processEvents();
    click(*button);
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_LE(calendar->x() + calendar->width(), screen.x() + screen.width());
    EXPECT_GE(calendar->x(), screen.x());
    calendar->close();
}

TEST_F(InspectorTest, CreatingATodoStoresItAndTellsWhereToSeeIt) {
    model->openInspector(HistoryInspectorMode::todo());
    QQuickItem* inspector = showPanel("HistoryFormsPanel.qml");
    EXPECT_EQ(QQmlProperty::read(child(*inspector, "titleEditor"), "text").toString(), "text 1");
    click(*child(*inspector, "createButton"));
    settle();
    ASSERT_EQ(state->todos().size(), 1u);
    EXPECT_EQ(state->todos()[0].title, "text 1");
    ASSERT_TRUE(model->feedback());
    EXPECT_EQ(model->feedback()->feedbackCase, HistoryFeedback::Case::todoCreated);
    EXPECT_EQ(model->banner()->message(), "待办已创建");
    EXPECT_EQ(model->banner()->actionTitle(), "查看待办");
}

// Each field of the two forms, changed as the user changes it, reaches what the form
// creates; every other field keeps the value the form opened with, the record's own.
TEST_F(InspectorTest, EachFieldOfTheTodoAndQRFormsReachesWhatTheyCreate) {
    struct Expected {
        std::string title = "text 1";
        std::string category = "最近待办";
        TodoPriority priority = TodoPriority::normal;
        bool hasDueDate = false;
    };
    struct Case {
        const char* name;
        std::function<void(QQuickItem&)> edit;
        Expected expected;
    };
    const auto typeInto = [](QQuickItem& inspector, const char* field, const QString& text) {
        click(*child(inspector, field));
        type(inspector, Qt::Key_End);
        for (const QChar character : text) {
            type(inspector, 0, QString(character));
        }
    };
    const std::vector<Case> cases = {
        {"nothing", [](QQuickItem&) {}, {}},
        {"title", [&](QQuickItem& form) { typeInto(form, "titleEditor", "!"); }, {.title = "text 1!"}},
        {"priority", [](QQuickItem& form) { choosePriority(form, "高"); }, {.priority = TodoPriority::high}},
        {"due date", [](QQuickItem& form) { click(*child(form, "dueDateCheckBox")); }, {.hasDueDate = true}},
        // Last: the category path stays for the forms that follow.
        {"category",
         [&](QQuickItem& form) { typeInto(form, "categoryFieldInput", "/x"); },
         {.category = "最近待办 / x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = state->todos().size();
        model->openInspector(HistoryInspectorMode::todo());
        QQuickItem* inspector = showPanel("HistoryFormsPanel.qml");
        ASSERT_NE(inspector, nullptr);
        c.edit(*inspector);
        click(*child(*inspector, "createButton"));
        settle();
        ASSERT_EQ(state->todos().size(), before + 1);
        const TodoItem& made = state->todos().front();
        EXPECT_EQ(made.title, c.expected.title);
        EXPECT_EQ(made.categoryPath, c.expected.category);
        EXPECT_EQ(made.priority, c.expected.priority);
        EXPECT_EQ(made.dueDate.has_value(), c.expected.hasDueDate);
        EXPECT_EQ(made.sourceRecordID, uuid(1));
        model->setInspectorMode(std::nullopt);
    }

    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "QR content edited" : "QR content as it opened");
        const std::size_t before = state->qrCodes().size();
        model->openInspector(HistoryInspectorMode::qrCode());
        QQuickItem* inspector = showPanel("HistoryFormsPanel.qml");
        ASSERT_NE(inspector, nullptr);
        if (edited) {
            typeInto(*inspector, "qrFieldInput", "?");
        }
        click(*child(*inspector, "createButton"));
        settle();
        ASSERT_EQ(state->qrCodes().size(), before + 1);
        EXPECT_EQ(state->qrCodes().front().content, edited ? "text 1?" : "text 1");
        model->setInspectorMode(std::nullopt);
    }
}

} // namespace
} // namespace tavrilune
