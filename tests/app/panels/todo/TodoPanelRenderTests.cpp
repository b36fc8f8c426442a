#include <functional>
#include <memory>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/panels/design/PanelThemeController.h"
#include "app/panels/todo/TodoPanelContent.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "tests/app/panels/design/ControlTestSupport.h"
#include "tests/app/panels/todo/TodoPanelTestSupport.h"

namespace tavrilune::testing {
namespace {

using test::item;

// The whole panel drawn offscreen in each theme, animations ending at once.
class TodoPanelRenderTest : public TodoPanelFixture, public ::testing::WithParamInterface<AppTheme> {
protected:
    void SetUp() override {
        test::parkPointer();
        desktop.reduceMotionValue = true;
        PanelThemeController::shared().readAccessibility(desktop);
        PanelThemeController::shared().applyTheme(GetParam(), ThemeSurfaceSolidityMap{});
    }
    void TearDown() override {
        desktop.reduceMotionValue = false;
        PanelThemeController::shared().readAccessibility(desktop);
        PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{});
    }

    // The panel in a window of `size`; `interact` runs on the panel before the grab.
    QImage render(QSize size, const std::function<void(TodoPanelModel&, QQuickWindow&, QQuickItem&)>& interact = {}) {
        QQmlEngine engine;
        QQuickWindow window;
        window.resize(size);
        window.setColor(Qt::transparent);
        std::unique_ptr<QQuickItem> root(TodoPanelContent::make(
            engine, TodoPanelModel::Dependencies{*state, clock, scheduler, urls, shanghai}, {}));
        if (!root) {
            ADD_FAILURE() << "the panel did not load";
            return {};
        }
        root->setParentItem(window.contentItem());
        root->setSize(size);
        window.show();
        auto* panel = root->property("panel").value<TodoPanelModel*>();
        if (interact) {
            interact(*panel, window, *root);
        }
        QCoreApplication::processEvents();
        QImage image = window.grabWindow();
        window.hide();
        root.reset();
        return image;
    }

    void keep(const QImage& image, const char* name) {
        test::keepRender(image, QString::fromLatin1(name) + "-" + QString::fromLatin1(rawValue(GetParam()).data()));
    }

    // One todo of each look: accents, attention, due states, link and detail.
    void addEveryKindOfTodo() {
        TodoItem later = todo(1, "工作 / 周报", false, day(17, 9));
        later.detail = "整理本周的进展和下周计划";
        later.externalLinkString = "https://example.com/report";
        TodoItem today = todo(2, "工作", false, day(10, 8));
        TodoItem late = todo(3, "生活", false, day(8, 9), TodoPriority::low);
        TodoItem urgent = todo(4, "生活", false, std::nullopt, TodoPriority::high);
        urgent.title = "一个很长很长的标题，长到要折成两行才能放下，再长一些就会被截断显示省略号";
        TodoItem plain = todo(5, "", false, std::nullopt, TodoPriority::low);
        TodoItem done = todo(6, "工作", true, day(12));
        TodoItem doneLate = todo(7, "工作", true, day(2));
        add({later, today, late, urgent, plain, done, doneLate});
    }

    FakeSystemAccessibility desktop;
};

TEST_P(TodoPanelRenderTest, RowsShowEveryAccentAndAttentionState) {
    addEveryKindOfTodo();
    bool chipShown = false;
    bool hintShown = false;
    const QImage image = render({560, 1000}, [&](TodoPanelModel& panel, QQuickWindow&, QQuickItem& root) {
        panel.selectTodo(std::optional<Uuid>(uuid(2)));
        panel.deleteTodo(uuid(5));
        chipShown = item(root, "statusChip")->isVisible();
        hintShown = item(root, "newTodoHint")->isVisible();
    });
    ASSERT_FALSE(image.isNull());
    keep(image, "todo-panel-rows");
    EXPECT_TRUE(chipShown);
    EXPECT_TRUE(hintShown);
}

TEST_P(TodoPanelRenderTest, NarrowPanelsDropTheChipAndTheHint) {
    addEveryKindOfTodo();
    struct Width {
        int window;
        double listColumn;
        bool chip;
        bool hint;
    };
    for (const Width& width : {Width{420, 269, false, false}, Width{431, 279.15, true, false}}) {
        SCOPED_TRACE(width.window);
        bool chip = true;
        bool hint = true;
        double column = 0;
        const QImage image = render({width.window, 640}, [&](TodoPanelModel&, QQuickWindow&, QQuickItem& root) {
            chip = item(root, "statusChip")->isVisible();
            hint = item(root, "newTodoHint")->isVisible();
            column = item(root, "listColumn")->width();
        });
        keep(image, width.window == 420 ? "todo-panel-420" : "todo-panel-list-280");
        EXPECT_EQ(chip, width.chip);
        EXPECT_EQ(hint, width.hint);
        EXPECT_NEAR(column, width.listColumn, 0.01);
    }
}

TEST_P(TodoPanelRenderTest, BothEditorsAre360Wide) {
    addEveryKindOfTodo();
    double newWidth = 0;
    double editWidth = 0;
    bool titleFocused = false;
    const QImage creating = render({560, 700}, [&](TodoPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        panel.beginCreating();
        QCoreApplication::processEvents();
        newWidth = test::child(root, "newTodoPopover")->property("width").toDouble();
        titleFocused = window.activeFocusItem() != nullptr &&
                       window.activeFocusItem()->objectName() == QStringLiteral("titleFieldInput");
    });
    keep(creating, "todo-editor-new");
    const QImage editing = render({560, 700}, [&](TodoPanelModel& panel, QQuickWindow&, QQuickItem& root) {
        panel.editTodo(uuid(1));
        QCoreApplication::processEvents();
        editWidth = test::child(root, "editTodoPopover")->property("width").toDouble();
    });
    keep(editing, "todo-editor-edit");
    EXPECT_EQ(newWidth, 360);
    EXPECT_EQ(editWidth, 360);
    EXPECT_TRUE(titleFocused);
}

TEST_P(TodoPanelRenderTest, EmptyListsSayWhy) {
    QString allTitle;
    QString completedTitle;
    const QImage all = render({560, 520}, [&](TodoPanelModel&, QQuickWindow&, QQuickItem& root) {
        allTitle = item(root, "todoEmptyState")->property("title").toString();
    });
    keep(all, "todo-empty");
    const QImage completed = render({560, 520}, [&](TodoPanelModel& panel, QQuickWindow&, QQuickItem& root) {
        panel.selectFilter(TodoListFilter::completed);
        completedTitle = item(root, "todoEmptyState")->property("title").toString();
    });
    keep(completed, "todo-empty-completed");
    EXPECT_EQ(allTitle, "当前筛选没有待办");
    EXPECT_EQ(completedTitle, "还没有已完成待办");
}

TAVRILUNE_ALL_THEMES(TodoPanelRenderTest);

} // namespace
} // namespace tavrilune::testing
