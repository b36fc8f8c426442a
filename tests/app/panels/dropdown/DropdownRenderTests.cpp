#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QFontInfo>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/dropdown/MenuBarDropdownContent.h"
#include "app/panels/history/FolderGridState.h"
#include "app/panels/history/HistoryDeleteDialogModel.h"
#include "app/panels/history/HistoryPanelViewModel.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "core/model/HotKey.h"
#include "core/model/QuickAction.h"
#include "tests/app/panels/design/ControlTestSupport.h"
#include "tests/app/panels/dropdown/DropdownTestSupport.h"

namespace tavrilune::testing {
namespace {

using test::item;
using test::items;
using Tab = MenuBarDropdownTab;

QRectF sceneRect(QQuickItem& item) { return item.mapRectToScene(QRectF(0, 0, item.width(), item.height())); }

// The dropdown drawn offscreen in each theme, at its 320 × 440 size, with animations
// ending at once and picture previews answered when the test drains `previews`.
class DropdownRenderTest : public DropdownFixture, public ::testing::WithParamInterface<AppTheme> {
protected:
    using Interaction = std::function<void(MenuBarDropdownModel&, QQuickWindow&, QQuickItem&)>;

    void SetUp() override {
        test::parkPointer();
        desktop.reduceMotionValue = true;
        PanelThemeController::shared().readAccessibility(desktop);
        PanelThemeController::shared().applyTheme(GetParam(), ThemeSurfaceSolidityMap{});
        previewCache = std::make_shared<ImagePreviewCache>(previews, ImagePreviewCache::Decoder{},
                                                           [](std::function<void()> job) { job(); });
        ImagePreviewCache::installShared(previewCache);
    }
    void TearDown() override {
        ImagePreviewCache::installShared(nullptr);
        desktop.reduceMotionValue = false;
        PanelThemeController::shared().readAccessibility(desktop);
        PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{});
    }

    // The view over a new model; `prepare` runs on the model before the view shows,
    // `interact` on the shown view before the grab.
    QImage render(bool heldFetches, const std::function<void(MenuBarDropdownModel&)>& prepare,
                  const Interaction& interact = {}) {
        if (!state->databasePersistence().isUsingSQLite()) {
            useSQLiteBackend();
        }
        QQmlEngine engine;
        QQuickWindow window;
        window.resize(320, 440);
        window.setColor(Qt::transparent);
        std::unique_ptr<QQuickItem> root(MenuBarDropdownContent::make(
            engine,
            {*state, session, scheduler, clock, heldFetches ? fetches.fetcher() : MenuBarDropdownModel::PageFetcher{}},
            {[this](const ClipboardRecord& record) { pasted.push_back(record.id); }, [] {}, [this] { ++closes; }}));
        if (!root) {
            ADD_FAILURE() << "the dropdown did not load";
            return {};
        }
        auto* panel = root->property("panel").value<MenuBarDropdownModel*>();
        // Its lists load from the view's first showing on.
        root->setProperty("isPanelVisible", true);
        if (!heldFetches) {
            settle();
        }
        if (prepare) {
            prepare(*panel);
        }
        root->setParentItem(window.contentItem());
        root->setSize({320, 440});
        window.show();
        QCoreApplication::processEvents();
        // Tab content the model replaced before the view showed is gone, not only hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (interact) {
            interact(*panel, window, *root);
        }
        QCoreApplication::processEvents();
        QImage image = window.grabWindow();
        window.hide();
        fetches.cancelAll();
        root.reset();
        return image;
    }

    void keep(const QImage& image, const char* name) {
        test::keepRender(image, QString::fromLatin1(name) + "-" + QString::fromLatin1(rawValue(GetParam()).data()));
    }

    const ThemeDefinition& theme() const { return PanelTheme::current(); }
    QColor palette(ThemeColor ThemePalette::*member, double opacity = 1) const {
        QColor color = PanelDesign::toQColor(theme().palette.*member);
        color.setAlphaF(color.alphaF() * opacity);
        return color;
    }

    // A picture of 300 × 200 in the support folder.
    std::string picture(const char* name) {
        const std::filesystem::path path = support / "Images" / name;
        std::filesystem::create_directories(path.parent_path());
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path.string();
    }

    static ClipboardRecord record(std::uint64_t n, ClipboardKind kind, std::string preview,
                                  std::optional<std::string> imagePath = std::nullopt) {
        ClipboardRecord made = textRecord(n, -static_cast<double>(n));
        made.kind = kind;
        made.preview = preview;
        made.text = kind == ClipboardKind::image ? std::nullopt : std::optional(preview);
        made.imagePath = std::move(imagePath);
        made.contentHash = "hash " + std::to_string(n);
        return made;
    }

    FakeSystemAccessibility desktop;
    std::shared_ptr<ManualExecutor> previews = std::make_shared<ManualExecutor>();
    std::shared_ptr<ImagePreviewCache> previewCache;
};

TEST_P(DropdownRenderTest, TextRowsShowTheirKindTheirFoldersAndTheSelection) {
    useSQLiteBackend(
        {record(1, ClipboardKind::text, "第一行\n第二行\t第三段"),
         record(2, ClipboardKind::link, "https://example.com/a/very/long/path/that/will/not/fit/on/one/line"),
         record(3, ClipboardKind::file, "/home/user/报告.pdf"), record(4, ClipboardKind::text, " \n\t "),
         record(5, ClipboardKind::text, "带着收藏夹的记录")});
    auto folder = started(state->createGroup("工作", 1, {uuid(5), uuid(1)}, false));
    auto second = started(state->createGroup("生活", 6, {uuid(5)}, true));
    settle();
    QString emptyLine;
    bool chipShown = false;
    QColor selectedFill;
    QColor plainFill;
    const QImage image = render(
        false,
        [](MenuBarDropdownModel& panel) {
            panel.setSelectedTab(Tab::text);
            panel.setShowsKeyboardSelection(true);
            panel.setSelectedIndex(1);
        },
        [&](MenuBarDropdownModel&, QQuickWindow& window, QQuickItem& root) {
            const auto rows = items(root, "textRow");
            // Files are not the text tab's.
            ASSERT_EQ(rows.size(), 4u);
            emptyLine = rows[2]->property("previewLine").toString();
            chipShown = item(root, "collectingChip")->isVisible();
            const QImage grab = window.grabWindow();
            // Probe beside the badge, where only the row's fill lies.
            selectedFill = grab.pixelColor(sceneRect(*rows[1]).topLeft().toPoint() + QPoint(4, 4));
            plainFill = grab.pixelColor(sceneRect(*rows[2]).topLeft().toPoint() + QPoint(4, 4));
        });
    keep(image, "dropdown-text-rows");
    EXPECT_EQ(emptyLine, QString::fromUtf8("（空）"));
    EXPECT_TRUE(chipShown);
    const QColor selection = theme().recipe.buttonChrome == ThemeButtonChrome::pixel
                                 ? palette(&ThemePalette::bgHighlight)
                                 : test::over(palette(&ThemePalette::accent, 0.14), plainFill);
    EXPECT_TRUE(test::near(selectedFill, selection, 6)) << "selected row";
    EXPECT_FALSE(test::near(plainFill, selectedFill, 2));
}

TEST_P(DropdownRenderTest, ImageTilesAre148SquareAndShowLoadedMissingAndLoading) {
    useSQLiteBackend({record(1, ClipboardKind::image, "图片 1", picture("one.png")),
                      record(2, ClipboardKind::image, "图片 2", (support / "Images" / "gone.png").string()),
                      record(3, ClipboardKind::image, "图片 3", picture("three.png"))});
    QSizeF tile;
    bool missingShown = false;
    bool loadingShown = false;
    bool hoverOutlined = false;
    QColor pictureCentre;
    const QImage image = render(
        false, [](MenuBarDropdownModel& panel) { panel.setSelectedTab(Tab::images); },
        [&](MenuBarDropdownModel&, QQuickWindow& window, QQuickItem& root) {
            QCoreApplication::processEvents();
            // The first two tiles hear back; the third is still loading.
            previews->runOne();
            previews->runOne();
            QCoreApplication::processEvents();
            const auto tiles = items(root, "imageTile");
            ASSERT_EQ(tiles.size(), 3u);
            tile = tiles[0]->size();
            missingShown = test::item(*tiles[1], "tileMissing")->isVisible();
            loadingShown = test::item(*tiles[2], "tileLoading")->isVisible();
            // The pointer stands where a click on the tile would come from.
            const QPoint centre = sceneRect(*tiles[0]).center().toPoint();
            test::moveMouse(window, centre);
            hoverOutlined = test::item(*tiles[0], "compactHoverOutline")->isVisible();
            pictureCentre = window.grabWindow().pixelColor(centre);
        });
    keep(image, "dropdown-image-tiles");
    EXPECT_EQ(tile, QSizeF(148, 148));
    EXPECT_TRUE(missingShown);
    EXPECT_TRUE(loadingShown);
    EXPECT_TRUE(hoverOutlined);
    EXPECT_TRUE(test::near(pictureCentre, QColor(40, 120, 200), 8)) << "the picture at the hovered tile's centre";
}

TEST_P(DropdownRenderTest, EmptyTabsSayWhyLoadingOrFailed) {
    struct Case {
        const char* name;
        Tab tab;
        std::function<void(MenuBarDropdownModel&)> prepare;
        const char* shown;
        QString text;
    };
    const std::vector<Case> cases = {
        {"empty", Tab::text, [this](MenuBarDropdownModel&) { fetches.cancelAll(); }, "pagedEmpty",
         QString::fromUtf8("暂无文本记录")},
        {"no-match", Tab::images,
         [this](MenuBarDropdownModel& panel) {
             fetches.cancelAll();
             panel.setSearchText("zz");
             scheduler->advance(MenuBarDropdownModel::searchDebounceSeconds);
             fetches.cancelAll();
         },
         "pagedEmpty", QString::fromUtf8("没有匹配的图片")},
        {"favourites-empty", Tab::favorites, [this](MenuBarDropdownModel&) { fetches.cancelAll(); }, "favoritesEmpty",
         QString::fromUtf8("暂无收藏，请在历史面板中收藏记录")},
        {"favourites-no-match", Tab::favorites,
         [this](MenuBarDropdownModel& panel) {
             fetches.cancelAll();
             panel.setSearchText("zz");
             scheduler->advance(MenuBarDropdownModel::searchDebounceSeconds);
             fetches.cancelAll();
         },
         "favoritesEmpty", QString::fromUtf8("没有匹配的收藏")},
        {"loading", Tab::text, [this](MenuBarDropdownModel&) { fetches.answerFromStore(0); }, "pagedLoading", {}},
        {"failed", Tab::text,
         [this](MenuBarDropdownModel&) {
             fetches.answerFromStore(0);
             fetches.fail(0, std::make_exception_ptr(std::runtime_error("数据库文件已损坏")));
         },
         "pagedError", QString::fromUtf8("读取失败：数据库文件已损坏")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fetches = HeldPageFetches();
        bool visible = false;
        QString text;
        const QImage image = render(
            true,
            [&](MenuBarDropdownModel& panel) {
                panel.setSelectedTab(c.tab);
                c.prepare(panel);
            },
            [&](MenuBarDropdownModel&, QQuickWindow&, QQuickItem& root) {
                QQuickItem* shown = nullptr;
                for (QQuickItem* found : items(root, c.shown)) {
                    if (found->isVisible()) {
                        shown = found;
                    }
                }
                ASSERT_NE(shown, nullptr);
                visible = true;
                if (c.text.isEmpty()) {
                    return;
                }
                const bool failure = c.text.startsWith(QString::fromUtf8("读取"));
                if (QQuickItem* label = test::item(*shown, failure ? "footerMessage" : "emptyStateText")) {
                    text = label->property("text").toString();
                }
            });
        keep(image, (std::string("dropdown-placeholder-") + c.name).c_str());
        EXPECT_TRUE(visible);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST_P(DropdownRenderTest, TheTrashStaysInPlaceButHiddenOnTheTodoTab) {
    QRectF gearOnText;
    QRectF gearOnTodos;
    QRectF trashOnTodos;
    bool trashEnabled = true;
    double trashOpacity = 1;
    QString trashName;
    const QImage image = render(
        true, [](MenuBarDropdownModel&) {},
        [&](MenuBarDropdownModel& panel, QQuickWindow&, QQuickItem& root) {
            panel.clickTab(static_cast<int>(Tab::text));
            QCoreApplication::processEvents();
            gearOnText = sceneRect(*item(root, "settingsButton"));
            trashName = item(root, "deleteAllButton")->property("Accessible.name").toString();
            panel.clickTab(static_cast<int>(Tab::todos));
            QCoreApplication::processEvents();
            gearOnTodos = sceneRect(*item(root, "settingsButton"));
            QQuickItem* trash = item(root, "deleteAllButton");
            trashOnTodos = sceneRect(*trash);
            trashEnabled = trash->isEnabled();
            trashOpacity = trash->opacity();
        });
    keep(image, "dropdown-header-todos");
    EXPECT_EQ(gearOnText, gearOnTodos);
    EXPECT_FALSE(trashEnabled);
    EXPECT_EQ(trashOpacity, 0);
    EXPECT_GT(trashOnTodos.width(), 0);
    EXPECT_LE(gearOnTodos.right(), 312);
}

TEST_P(DropdownRenderTest, TheSearchFieldUsesTheThemesSmallFontAndNamesTheTab) {
    QString family;
    QString placeholder;
    const QImage image = render(
        true, [](MenuBarDropdownModel& panel) { panel.setSelectedTab(Tab::images); },
        [&](MenuBarDropdownModel& panel, QQuickWindow&, QQuickItem& root) {
            panel.setSearchText("abc");
            QCoreApplication::processEvents();
            const QFont font = item(root, "searchInput")->property("font").value<QFont>();
            family = QFontInfo(font).family();
            placeholder = item(root, "searchPlaceholder")->property("text").toString();
        });
    keep(image, "dropdown-search");
    EXPECT_EQ(placeholder, QString::fromUtf8("搜索图片"));
    const bool brutal = theme().recipe.buttonChrome == ThemeButtonChrome::brutal;
    const bool pixel = theme().recipe.typography == ThemeTypographyStyle::pixel;
    EXPECT_EQ(family, brutal  ? QStringLiteral("DejaVu Sans Mono")
                      : pixel ? QStringLiteral("Noto Sans Mono CJK SC")
                              : QStringLiteral("Noto Sans CJK SC"));
}

TEST_P(DropdownRenderTest, AnotherThemeShowsAScrolledListFromItsFirstRowAgain) {
    std::vector<ClipboardRecord> many;
    for (std::uint64_t n = 1; n <= 40; ++n) {
        many.push_back(record(n, ClipboardKind::text, "记录 " + std::to_string(n)));
    }
    useSQLiteBackend(many);
    double scrolled = 0;
    double afterTheme = -1;
    const QImage image = render(
        false, [](MenuBarDropdownModel& panel) { panel.setSelectedTab(Tab::text); },
        [&](MenuBarDropdownModel&, QQuickWindow&, QQuickItem& root) {
            item(root, "textList")->setProperty("contentY", 300);
            scrolled = item(root, "textList")->property("contentY").toDouble();
            PanelThemeController::shared().applyTheme(GetParam() == AppTheme::ink ? AppTheme::paper : AppTheme::ink,
                                                      ThemeSurfaceSolidityMap{});
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            afterTheme = item(root, "textList")->property("contentY").toDouble();
        });
    keep(image, "dropdown-theme-change");
    EXPECT_EQ(scrolled, 300);
    EXPECT_EQ(afterTheme, 0);
}

TEST_P(DropdownRenderTest, TheFooterOfAFullListSaysWhereOlderRecordsAre) {
    QString note;
    const QImage image = render(
        true,
        [this](MenuBarDropdownModel& panel) {
            panel.setSelectedTab(Tab::text);
            answerReload(1000);
            for (int append = 0; append < 14; ++append) {
                panel.loadNextPage(static_cast<int>(PagedTab::text));
                fetches.answerFromStore(1000);
            }
        },
        [&](MenuBarDropdownModel&, QQuickWindow&, QQuickItem& root) {
            QQuickItem* list = item(root, "textList");
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            QCoreApplication::processEvents();
            const double end =
                list->property("contentHeight").toDouble() + list->property("originY").toDouble() - list->height();
            list->setProperty("contentY", end);
            QCoreApplication::processEvents();
            note = item(root, "footerMessage")->property("text").toString();
        });
    keep(image, "dropdown-limit-note");
    EXPECT_EQ(note, QString::fromUtf8("这里最多显示 600 条，更早的记录请在历史面板中搜索"));
    EXPECT_TRUE(fetches.waiting.empty());
}

TEST_P(DropdownRenderTest, FavouritesShowFolderTilesAboveAMixedMasonry) {
    std::vector<ClipboardRecord> favourites;
    const char* texts[] = {"一行",
                           "第一行\n第二行\n第三行",
                           "https://example.com/favourite",
                           "很长的收藏文本，会折成好几行显示，直到第八行为止，后面的部分就省略掉了。"
                           "很长的收藏文本，会折成好几行显示，直到第八行为止，后面的部分就省略掉了。"
                           "很长的收藏文本，会折成好几行显示，直到第八行为止，后面的部分就省略掉了。",
                           "短",
                           "第六张没有页脚"};
    std::uint64_t n = 1;
    for (const char* text : texts) {
        ClipboardRecord made = record(n, n == 3 ? ClipboardKind::link : ClipboardKind::text, text);
        made.favoritedAt = at(-static_cast<double>(n));
        favourites.push_back(made);
        ++n;
    }
    ClipboardRecord image = record(7, ClipboardKind::image, "图片", picture("favourite.png"));
    image.favoritedAt = at(-2.5);
    favourites.push_back(image);
    useSQLiteBackend(favourites);
    auto work = started(state->createGroup("工作", 0, {uuid(1), uuid(2)}, true));
    auto life = started(state->createGroup("生活", 9, {uuid(3)}, false));
    auto books = started(state->createGroup("读书", 4, {}, false));
    settle();
    state->updateSettings([](AppSettings& settings) {
        for (QuickActionBinding& binding : settings.quickActions) {
            binding.hotKey = HotKey::unset();
        }
        settings.quickActions.push_back(QuickActionBinding{uuid(900), QuickAction::paste, QuickActionSource::favorites,
                                                           2, HotKey{19, HotKey::commandFlag | HotKey::optionFlag}});
    });
    QString secondKey;
    bool sixthFooter = true;
    double cardWidth = 0;
    int tiles = 0;
    bool hovered = false;
    QString secondID;
    const QImage image_ = render(
        false,
        [&](MenuBarDropdownModel& panel) {
            panel.folderGrid().open(life->value()->id, life->value()->id);
            settle();
            panel.setShowsKeyboardSelection(true);
            panel.setSelectedIndex(0);
        },
        [&](MenuBarDropdownModel&, QQuickWindow& window, QQuickItem& root) {
            previews->drain();
            QCoreApplication::processEvents();
            tiles = static_cast<int>(items(root, "folderTile").size());
            const auto cards = items(root, "favoriteCard");
            ASSERT_GE(cards.size(), 6u);
            secondKey = test::item(*cards[1], "cardHotKey")->property("text").toString();
            sixthFooter = test::item(*cards[5], "cardFooter")->isVisible();
            cardWidth = cards[0]->width();
            // The masonry's one pair of pointer handlers finds the card under the pointer.
            const QPointF second = cards[1]->mapToScene({cards[1]->width() / 2, 12});
            test::moveMouse(window, second);
            hovered = items(*cards[1], "cardHover").size() == 1 && items(*cards[0], "cardHover").empty();
            test::click(window, second);
            secondID = cards[1]->property("recordId").toString();
        });
    keep(image_, "dropdown-favourites");
    EXPECT_EQ(tiles, 4) << "three tiles and the empty half of the second row";
    EXPECT_EQ(secondKey, QStringLiteral("Ctrl+Alt+2"));
    EXPECT_FALSE(sixthFooter);
    EXPECT_EQ(cardWidth, 148);
    EXPECT_TRUE(hovered) << "only the card under the pointer shows the hover outline";
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(QString::fromStdString(pasted[0].uuidString()), secondID);
    (void)work;
    (void)books;
}

TEST_P(DropdownRenderTest, TheTodoTabShowsDoneUrgentAndOpenTodosUnderTheFocusedQuickField) {
    useSQLiteBackend();
    const auto add = [&](std::uint64_t n, std::string title, bool done, TodoPriority priority) {
        ASSERT_TRUE(state->addTodo(TodoItem{uuid(n), std::move(title), "", done, "最近待办", std::nullopt, priority,
                                            std::nullopt, std::nullopt, at(static_cast<double>(n))}));
    };
    add(1, "已经做完的事", true, TodoPriority::high);
    add(2, "要紧的事", false, TodoPriority::high);
    add(3, "普通的事，标题很长很长很长很长很长很长很长很长很长很长很长", false, TodoPriority::normal);
    std::vector<bool> dots;
    std::vector<QString> symbols;
    QColor border;
    bool focused = false;
    const QImage image = render(
        true,
        [](MenuBarDropdownModel& panel) {
            panel.setShowsKeyboardSelection(true);
            panel.clickTab(static_cast<int>(Tab::todos));
        },
        [&](MenuBarDropdownModel& panel, QQuickWindow& window, QQuickItem& root) {
            scheduler->runReady();
            panel.setSelectedIndex(1);
            QCoreApplication::processEvents();
            for (QQuickItem* row : items(root, "todoRow")) {
                dots.push_back(test::item(*row, "todoPriorityDot")->isVisible());
                symbols.push_back(test::item(*row, "todoStatus")->property("name").toString());
            }
            focused = window.activeFocusItem() == item(root, "quickTodoInput");
            border = item(root, "quickTodoBorder")->property("color").value<QColor>();
        });
    keep(image, "dropdown-todos");
    EXPECT_EQ(dots, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(symbols, (std::vector<QString>{QStringLiteral("circle"), QStringLiteral("circle"),
                                             QStringLiteral("checkmark.circle.fill")}));
    EXPECT_TRUE(focused);
    EXPECT_EQ(border.rgba(), palette(&ThemePalette::accent, 0.75).rgba());

    QString emptyText;
    const QImage empty = render(
        true, [](MenuBarDropdownModel& panel) { panel.setSelectedTab(Tab::qrCodes); },
        [&](MenuBarDropdownModel& panel, QQuickWindow&, QQuickItem& root) {
            for (const TodoItem& todo : std::vector<TodoItem>(state->todos())) {
                (void)state->deleteTodo(todo);
            }
            panel.setSelectedTab(Tab::todos);
            QCoreApplication::processEvents();
            emptyText = test::item(*item(root, "todoEmpty"), "emptyStateText")->property("text").toString();
        });
    keep(empty, "dropdown-todos-empty");
    EXPECT_EQ(emptyText, QString::fromUtf8("暂无待办"));
}

TEST_P(DropdownRenderTest, QRTilesDrawEveryModuleCentrePureBlackOrWhiteOverTheirCaption) {
    useSQLiteBackend({textRecord(1, -1)});
    const QRCodeRecord blank = state->createQRCode(textRecord(1, -1), "https://example.com/qr");
    const QRCodeRecord longCode = state->createQRCode(
        textRecord(1, -1), "一段很长的二维码内容，会在标题里折成两行，然后在第二行的末尾被截断，后面的文字看不到");
    // A code whose stored content is blank, as an older store may hold one.
    QRCodeRecord empty = blank;
    empty.id = uuid(77);
    empty.content = " \n\t ";
    PersistenceSnapshot snapshot;
    snapshot.qrCodes = {longCode, empty, blank};
    AppStateTestAccess::publishSnapshot(*state, snapshot);
    QStringList captions;
    bool cut = false;
    int impure = -1;
    int probed = 0;
    const QImage image = render(
        true, [](MenuBarDropdownModel& panel) { panel.setSelectedTab(Tab::qrCodes); },
        [&](MenuBarDropdownModel&, QQuickWindow& window, QQuickItem& root) {
            QCoreApplication::processEvents();
            previews->drain();
            QCoreApplication::processEvents();
            for (QQuickItem* caption : items(root, "qrCaption")) {
                captions.push_back(caption->property("text").toString());
            }
            cut = items(root, "qrCaption")[0]->property("truncated").toBool();
            const QImage grab = window.grabWindow();
            const QRectF tile = sceneRect(*items(root, "qrTile")[2]);
            const int modules = QImage(QString::fromStdString(blank.imagePath)).width() / 12;
            impure = 0;
            for (int row = 4; row < modules - 4; ++row) {
                for (int column = 4; column < modules - 4; ++column) {
                    const QPointF centre(tile.x() + (column + 0.5) * tile.width() / modules,
                                         tile.y() + (row + 0.5) * tile.height() / modules);
                    const QColor pixel = grab.pixelColor(centre.toPoint());
                    ++probed;
                    if (!test::near(pixel, Qt::black, 2) && !test::near(pixel, Qt::white, 2)) {
                        ++impure;
                    }
                }
            }
        });
    keep(image, "dropdown-qr-codes");
    EXPECT_EQ(captions, (QStringList{QString::fromUtf8(longCode.content.c_str()), QString::fromUtf8("（空）"),
                                     QStringLiteral("https://example.com/qr")}));
    EXPECT_TRUE(cut) << "the long caption stops after two lines";
    EXPECT_GT(probed, 400);
    EXPECT_EQ(impure, 0);
}

TEST_P(DropdownRenderTest, TheDeleteDialogAndTheFolderEditorCardLieOverTheDimmedDropdown) {
    useSQLiteBackend(textRecords(3));
    QString dialogTitle;
    const QImage dialog = render(
        false,
        [](MenuBarDropdownModel& panel) {
            panel.setSelectedTab(Tab::text);
            panel.requestDeleteConfirmation();
        },
        [&](MenuBarDropdownModel& panel, QQuickWindow&, QQuickItem& root) {
            settle();
            QCoreApplication::processEvents();
            if (item(root, "deleteDialog")->isVisible()) {
                dialogTitle = panel.deleteDialog()->title();
            }
        });
    keep(dialog, "dropdown-delete-dialog");
    EXPECT_FALSE(dialogTitle.isEmpty());

    double cardWidth = 0;
    bool named = false;
    const QImage editor = render(
        false, [](MenuBarDropdownModel& panel) { panel.beginNewFolder({uuid(1)}); },
        [&](MenuBarDropdownModel& panel, QQuickWindow&, QQuickItem& root) {
            QCoreApplication::processEvents();
            cardWidth = item(root, "folderEditorCard")->width();
            named = panel.editorName() == QStringLiteral("text 1");
        });
    keep(editor, "dropdown-folder-editor");
    EXPECT_EQ(cardWidth, 296);
    EXPECT_TRUE(named);
}

TAVRILUNE_ALL_THEMES(DropdownRenderTest);

} // namespace
} // namespace tavrilune::testing
