#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QPointer>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/panels/todo/TodoPanelContent.h"
#include "tests/app/panels/design/ControlTestSupport.h"
#include "tests/app/panels/design/DesignTestSupport.h"
#include "tests/app/panels/todo/TodoPanelTestSupport.h"

namespace tavrilune {

// How a failing comparison names a todo: every field the editor could change.
void PrintTo(const TodoItem& todo, std::ostream* out) {
    *out << "{title " << ::testing::PrintToString(todo.title) << ", detail " << ::testing::PrintToString(todo.detail)
         << ", completed " << todo.isCompleted << ", category " << ::testing::PrintToString(todo.categoryPath)
         << ", link " << ::testing::PrintToString(todo.externalLinkString) << ", priority "
         << static_cast<int>(todo.priority) << ", due "
         << (todo.dueDate ? std::to_string(todo.dueDate->secondsSince1970) : std::string("none")) << "}";
}

namespace testing {
namespace {

// The panel's real view in a window: the new-todo form and the editor as the user meets
// them, with what they store.
class TodoEditorRoundTripTest : public TodoPanelFixture {
protected:
    void SetUp() override {
        test::parkPointer();
        window.resize(560, 800);
        root.reset(TodoPanelContent::make(
            engine, TodoPanelModel::Dependencies{*state, clock, scheduler, urls, shanghai}, qrDependencies(), {}));
        ASSERT_TRUE(root);
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(560, 800));
        window.show();
        panel = root->property("panel").value<TodoPanelModel*>();
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        window.hide();
        root.reset();
    }

    // The form of the popover named `popover`, once it is open.
    QQuickItem& form(const char* popover) {
        QCoreApplication::processEvents();
        auto* found = test::child(*root, popover)->property("form").value<QQuickItem*>();
        EXPECT_NE(found, nullptr) << popover;
        return found != nullptr ? *found : *root;
    }

    static void setText(QQuickItem& form, const char* field, const QString& text) {
        QQmlProperty::write(test::child(form, field), "text", text);
    }

    // What the form shows, field by field, as the todo's values would read.
    static std::vector<QVariant> shown(QQuickItem& form) {
        return {QQmlProperty::read(test::child(form, "titleField"), "text"),
                QQmlProperty::read(test::child(form, "detailEdit"), "text"),
                QQmlProperty::read(test::child(form, "categoryField"), "text"),
                QQmlProperty::read(test::child(form, "linkField"), "text"),
                form.property("priority"),
                QQmlProperty::read(test::child(form, "dueDateControl"), "dueDate")};
    }

    static void save(QQuickItem& form) { QMetaObject::invokeMethod(&form, "save"); }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    TodoPanelModel* panel = nullptr;
};

// Each field set in the new-todo form reaches the todo; the editor opened on that todo
// shows it, and saving the editor unchanged leaves the stored todo exactly as it was.
TEST_F(TodoEditorRoundTripTest, EveryFieldSetOnCreationSurvivesTheEditorSavedUnchanged) {
    struct Case {
        const char* name;
        std::function<void(QQuickItem&)> fill;
        std::function<void(const TodoItem&)> check;
    };
    const auto title = [](QQuickItem& form) { setText(form, "titleField", "交周报"); };
    const std::vector<Case> cases = {
        {"title", title, [](const TodoItem& todo) { EXPECT_EQ(todo.title, "交周报"); }},
        {"detail",
         [&](QQuickItem& form) {
             title(form);
             setText(form, "detailEdit", "第一行\n第二行");
         },
         [](const TodoItem& todo) { EXPECT_EQ(todo.detail, "第一行\n第二行"); }},
        {"category",
         [&](QQuickItem& form) {
             title(form);
             setText(form, "categoryField", "工作 / 周报");
         },
         [](const TodoItem& todo) { EXPECT_EQ(todo.categoryPath, "工作 / 周报"); }},
        {"link",
         [&](QQuickItem& form) {
             title(form);
             setText(form, "linkField", "https://example.com/report");
         },
         [](const TodoItem& todo) { EXPECT_EQ(todo.externalLinkString, "https://example.com/report"); }},
        {"high priority",
         [&](QQuickItem& form) {
             title(form);
             form.setProperty("priority", 2);
         },
         [](const TodoItem& todo) { EXPECT_EQ(todo.priority, TodoPriority::high); }},
        {"low priority",
         [&](QQuickItem& form) {
             title(form);
             form.setProperty("priority", 0);
         },
         [](const TodoItem& todo) { EXPECT_EQ(todo.priority, TodoPriority::low); }},
        {"due date",
         [&](QQuickItem& form) {
             title(form);
             test::click(window, test::sceneRect(form, "dueDateSwitch").center());
         },
         [&](const TodoItem& todo) { EXPECT_EQ(todo.dueDate, shanghai.startOfDay(clock->now())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = state->todos().size();
        panel->beginCreating();
        QQuickItem& creating = form("newTodoPopover");
        c.fill(creating);
        save(creating);
        ASSERT_FALSE(panel->isCreatingTodo());
        ASSERT_EQ(state->todos().size(), before + 1);
        const TodoItem created = state->todos().front();
        c.check(created);

        panel->editTodo(created.id);
        QQuickItem& editing = form("editTodoPopover");
        EXPECT_EQ(editing.property("isEditing").toBool(), true);
        const std::vector<QVariant> values = shown(editing);
        save(editing);
        EXPECT_FALSE(panel->isEditingTodo()) << "the editor saved and closed";
        ASSERT_EQ(state->todos().size(), before + 1);
        EXPECT_EQ(state->todos().front(), created);

        // Opened again, the editor shows the same values as before.
        panel->editTodo(created.id);
        EXPECT_EQ(shown(form("editTodoPopover")), values);
        panel->cancelEditing();
    }
}

// A todo that did not come from the form (completed, made from a record, its due time
// not on a millisecond) is stored unchanged by an editor saved without edits.
TEST_F(TodoEditorRoundTripTest, AnEditorSavedUnchangedStoresTheTodoExactlyAsItWas) {
    TodoItem stored = todo(1, "工作 / 周报", true, day(17, 9).addingSeconds(0.0004), TodoPriority::high);
    stored.detail = "附上图表";
    stored.externalLinkString = "https://example.com/report";
    stored.sourceRecordID = uuid(9);
    add({stored});
    panel->editTodo(stored.id);
    QQuickItem& editing = form("editTodoPopover");
    auto* dueDate = QQmlProperty::read(test::child(editing, "dueDateControl"), "logic").value<QObject*>();
    ASSERT_NE(dueDate, nullptr);
    EXPECT_TRUE(dueDate->property("hasDueDate").toBool()) << "the switch shows the todo's due date";
    save(editing);
    EXPECT_FALSE(panel->isEditingTodo());
    ASSERT_EQ(state->todos().size(), 1u);
    EXPECT_EQ(state->todos().front(), stored);
}

// The month page opened from the new-todo form leaves its buttons free: "取消" stays
// where a click reaches it.
TEST_F(TodoEditorRoundTripTest, TheMonthPageCoversNeitherButtonOfTheForm) {
    panel->beginCreating();
    QQuickItem& creating = form("newTodoPopover");
    test::click(window, test::sceneRect(creating, "dueDateSwitch").center());
    test::click(window, test::sceneRect(creating, "dueDateButton").center());
    auto* page = root->findChild<QObject*>(QStringLiteral("dueDateMonthPage"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->property("visible").toBool());
    // Grabbing lays the page out.
    const QImage shot = window.grabWindow();
    test::keepRender(shot, QStringLiteral("todo-editor-month-page"));
    // The page's own item, background included.
    auto* content = page->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    QQuickItem* frame = content->parentItem();
    const QRectF shown = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
    ASSERT_FALSE(shown.isEmpty());
    for (const char* button : {"editorCancel", "editorSave"}) {
        EXPECT_FALSE(shown.intersects(test::sceneRect(creating, button))) << button;
    }
}

// The form grows by the date picker while there is a due date and gives the room back
// once the date is switched off again.
TEST_F(TodoEditorRoundTripTest, SwitchingTheDueDateOffGivesItsRoomBack) {
    panel->beginCreating();
    QQuickItem& creating = form("newTodoPopover");
    const auto height = [&] {
        QCoreApplication::processEvents();
        return creating.implicitHeight();
    };
    const qreal without = height();
    test::click(window, test::sceneRect(creating, "dueDateSwitch").center());
    EXPECT_GT(height(), without);
    test::click(window, test::sceneRect(creating, "dueDateSwitch").center());
    EXPECT_EQ(height(), without);
}

// Escape takes the innermost thing open first: the month page goes and the form stays
// with what was typed in it; the next Escape cancels the form.
TEST_F(TodoEditorRoundTripTest, EscapeClosesTheMonthPageBeforeTheFormAndKeepsWhatWasTyped) {
    window.requestActivate();
    panel->beginCreating();
    QQuickItem& creating = form("newTodoPopover");
    setText(creating, "titleField", QStringLiteral("月末对账"));
    test::click(window, test::sceneRect(creating, "dueDateSwitch").center());
    test::click(window, test::sceneRect(creating, "dueDateButton").center());
    const QPointer<QObject> page = root->findChild<QObject*>(QStringLiteral("dueDateMonthPage"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->property("opened").toBool());

    test::pressKey(window, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel->isCreatingTodo());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->property("visible").toBool());
    EXPECT_EQ(QQmlProperty::read(test::child(form("newTodoPopover"), "titleField"), "text"),
              QStringLiteral("月末对账"));

    test::pressKey(window, Qt::Key_Escape);
    EXPECT_FALSE(panel->isCreatingTodo());
}

} // namespace
} // namespace testing
} // namespace tavrilune
