#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImageReader>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/todo/TodoPanelContent.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "tests/app/panels/design/ControlTestSupport.h"
#include "tests/app/panels/todo/TodoPanelTestSupport.h"

namespace tavrilune::testing {
namespace {

using test::item;
using test::items;

// The pixels of `area` that are neither pure black nor pure white.
int greyPixels(const QImage& image, QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xffffff;
            count += pixel != 0 && pixel != 0xffffff ? 1 : 0;
        }
    }
    return count;
}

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
        ImagePreviewCache::installShared(nullptr);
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
            engine, TodoPanelModel::Dependencies{*state, clock, scheduler, urls, shanghai}, qrDependencies(), {}));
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

    // Picture previews decoded at once on this thread, answered when the test drains
    // `previews`.
    void installPreviewCache() {
        previewCache = std::make_shared<ImagePreviewCache>(previews, ImagePreviewCache::Decoder{},
                                                           [](std::function<void()> job) { job(); });
        ImagePreviewCache::installShared(previewCache);
    }

    FakeSystemAccessibility desktop;
    std::shared_ptr<ManualExecutor> previews = std::make_shared<ManualExecutor>();
    std::shared_ptr<ImagePreviewCache> previewCache;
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

TEST_P(TodoPanelRenderTest, QRCodeCardsInOneAndTwoColumnsLoadingLoadedAndMissing) {
    state->createQRCode(textRecord(1, 0), "https://example.com/二维码");
    // Small enough that the decoder keeps it at full size: only the view scales it.
    ASSERT_LE(QImageReader(QString::fromStdString(state->qrCodes().front().imagePath)).size().width(), 512);
    state->createQRCode(textRecord(2, 0),
                        "一段很长的二维码内容，长到在卡片里要折成两行，再多的文字就只能留在无障碍名称里了");
    state->createQRCode(textRecord(3, 0), "文件已被删除的二维码");
    std::filesystem::remove(state->qrCodes().front().imagePath);

    struct Width {
        int window;
        int columns;
        double cardWidth;
    };
    for (const Width& width : {Width{519, 1, 260}, Width{520, 2, 238}}) {
        SCOPED_TRACE(width.window);
        installPreviewCache();
        const std::string suffix = width.columns == 1 ? "-one-column" : "-two-columns";
        QImage loading;
        bool loadingShown = false;
        std::vector<QRectF> pictures;
        std::vector<double> cardWidths;
        bool missingShown = false;
        const QImage loaded =
            render({width.window, 960}, [&](TodoPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
                panel.selectTab(TodoPanelTab::qrCodes);
                QCoreApplication::processEvents();
                loading = window.grabWindow();
                const auto spinners = items(root, "qrLoading");
                loadingShown = std::count_if(spinners.begin(), spinners.end(),
                                             [](QQuickItem* spinner) { return spinner->isVisible(); }) == 3;
                previews->drain();
                QCoreApplication::processEvents();
                for (QQuickItem* picture : items(root, "qrImagePreview")) {
                    if (picture->isVisible() && picture->width() > 0) {
                        pictures.push_back(test::rectOf(*picture));
                    }
                }
                for (QQuickItem* image : items(root, "qrImage")) {
                    cardWidths.push_back(image->width() + 24);
                }
                const auto missing = items(root, "qrMissing");
                missingShown =
                    std::any_of(missing.begin(), missing.end(), [](QQuickItem* advice) { return advice->isVisible(); });
            });
        keep(loading, ("qr-codes-loading" + suffix).c_str());
        keep(loaded, ("qr-codes" + suffix).c_str());
        EXPECT_TRUE(loadingShown);
        EXPECT_TRUE(missingShown);
        // Three cards and the hidden one that measures the rows.
        EXPECT_EQ(cardWidths, std::vector<double>(4, width.cardWidth));
        // The long content's picture comes second, its short one's last.
        ASSERT_EQ(pictures.size(), 2u);
        // Drawn without smoothing at a whole size and place: the modules stay pure.
        EXPECT_EQ(pictures.back(), pictures.back().toAlignedRect().toRectF());
        EXPECT_EQ(greyPixels(loaded.convertToFormat(QImage::Format_RGB32), pictures.back().toAlignedRect()), 0);
    }
}

TEST_P(TodoPanelRenderTest, TheQRTabSaysWhenThereIsNoCodeAndForgetsItsBannerWithTheTheme) {
    state->createQRCode(textRecord(1, 0), "内容");
    double emptyHeight = 0;
    QString emptyTitle;
    const QImage empty = render({560, 520}, [&](TodoPanelModel& panel, QQuickWindow&, QQuickItem& root) {
        panel.selectTab(TodoPanelTab::qrCodes);
        auto* list = root.property("qrList").value<QRCodeListModel*>();
        list->deleteCode(QString::fromStdString(state->qrCodes().front().id.uuidString()));
        QCoreApplication::processEvents();
        emptyHeight = item(root, "qrEmptyState")->height();
        emptyTitle = item(root, "qrEmptyState")->property("title").toString();
    });
    keep(empty, "qr-codes-empty");
    EXPECT_GE(emptyHeight, 220);
    EXPECT_EQ(emptyTitle, "还没有二维码");

    std::optional<QRCodeListFeedback> afterThemeChange = QRCodeListFeedback::qrCopied;
    render({560, 520}, [&](TodoPanelModel& panel, QQuickWindow&, QQuickItem& root) {
        panel.selectTab(TodoPanelTab::qrCodes);
        QCoreApplication::processEvents();
        auto* list = root.property("qrList").value<QRCodeListModel*>();
        list->undoDeletion();
        ASSERT_FALSE(list->feedback());
        list->showFeedback(QRCodeListFeedback::qrCopied);
        PanelThemeController::shared().applyTheme(GetParam() == AppTheme::ink ? AppTheme::paper : AppTheme::ink,
                                                  ThemeSurfaceSolidityMap{});
        QCoreApplication::processEvents();
        afterThemeChange = list->feedback();
    });
    EXPECT_EQ(afterThemeChange, std::nullopt);
}

TAVRILUNE_ALL_THEMES(TodoPanelRenderTest);

} // namespace
} // namespace tavrilune::testing
