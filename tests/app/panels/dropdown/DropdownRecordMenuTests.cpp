#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/ThemedMenu.h"
#include "app/panels/design/WidgetPalette.h"
#include "app/panels/history/FolderGridState.h"
#include "app/panels/history/HistoryMenuPresenter.h"
#include "core/clipboard/PasteboardTypes.h"
#include "core/qrcode/QRCodeError.h"
#include "tests/app/panels/design/ControlTestSupport.h"
#include "tests/app/panels/design/DesignTestSupport.h"
#include "tests/app/panels/dropdown/DropdownTestSupport.h"
#include "tests/core/qrcode/QRCodeTestSupport.h"
#include "tests/support/TestRenders.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;
using Tab = MenuBarDropdownTab;

// The titles of the entries, "—" for a separator and "name[a|b]" for a submenu.
std::vector<std::string> titlesWithFavourites(const std::vector<HistoryMenuEntry>& entries) {
    std::vector<std::string> result;
    for (const HistoryMenuEntry& entry : entries) {
        if (std::holds_alternative<HistoryMenuEntry::Separator>(entry.kind)) {
            result.push_back("—");
        } else if (const auto* submenu = std::get_if<HistoryMenuEntry::Submenu>(&entry.kind);
                   submenu && entry.title == "打开收藏夹") {
            std::string inner;
            for (const std::string& title : titlesWithFavourites(submenu->entries)) {
                inner += (inner.empty() ? "" : "|") + title;
            }
            result.push_back(entry.title + "[" + inner + "]");
        } else {
            result.push_back(entry.title);
        }
    }
    return result;
}

ClipboardRecord recordOf(std::uint64_t n, ClipboardKind kind, std::string preview, std::optional<std::string> text,
                         std::optional<std::string> url = std::nullopt, bool favourite = false) {
    ClipboardRecord record = textRecord(n, -static_cast<double>(n));
    record.kind = kind;
    record.preview = std::move(preview);
    record.text = std::move(text);
    record.urlString = std::move(url);
    record.contentHash = "hash " + std::to_string(n);
    if (kind == ClipboardKind::image) {
        record.imagePath = "/nonexistent.png";
    }
    if (favourite) {
        record.favoritedAt = at(-1);
    }
    return record;
}

class DropdownRecordMenuTest : public DropdownFixture {
protected:
    ClipboardGroup folder(std::string name, std::vector<Uuid> members) {
        auto created = started(state->createGroup(std::move(name), 0, std::move(members), false));
        settle();
        return created->value().value_or(ClipboardGroup{});
    }
};

TEST_F(DropdownRecordMenuTest, TheMenuFollowsFavouriteFoldersKindAndLink) {
    const ClipboardRecord plain = recordOf(1, ClipboardKind::text, "文本", "文本");
    const ClipboardRecord spaces = recordOf(2, ClipboardKind::text, "预览不是空的", "   ");
    const ClipboardRecord link =
        recordOf(3, ClipboardKind::link, "https://example.com", "https://example.com", "https://example.com/a", true);
    const ClipboardRecord badLink = recordOf(4, ClipboardKind::link, "坏链接", "坏链接", "not a url", true);
    const ClipboardRecord image = recordOf(5, ClipboardKind::image, "图片", std::nullopt, std::nullopt, true);
    useSQLiteBackend({plain, spaces, link, badLink, image});
    const ClipboardGroup work = folder("工作", {});
    const ClipboardGroup life = folder("生活", {});
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    // Record 3 sits in 生活, a folder that no longer resolves and 工作, in that order;
    // record 4 only in 工作.
    AppStateTestAccess::setGroupMembership(*state, {{uuid(3), {life.id, uuid(404), work.id}}, {uuid(4), {work.id}}});

    using Titles = std::vector<std::string>;
    struct Case {
        const char* name;
        ClipboardRecord record;
        Titles expected;
    };
    const Case cases[] = {
        {"plain text", plain, Titles{"粘贴", "收藏", "收藏到", "贴图到屏幕", "转为待办", "生成二维码", "—", "删除"}},
        {"text of blanks", spaces, Titles{"粘贴", "收藏", "收藏到", "贴图到屏幕", "转为待办", "—", "删除"}},
        {"favourite link in two folders", link,
         Titles{"粘贴", "取消收藏（移出 2 个收藏夹）", "收藏到", "打开收藏夹[生活|工作]", "贴图到屏幕", "转为待办",
                "生成二维码", "打开链接", "—", "删除"}},
        {"link that does not parse, one folder", badLink,
         Titles{"粘贴", "取消收藏（移出 1 个收藏夹）", "收藏到", "打开收藏夹「工作」", "贴图到屏幕", "转为待办",
                "生成二维码", "—", "删除"}},
        {"favourite image", image, Titles{"粘贴", "取消收藏", "收藏到", "贴图到屏幕", "转为待办", "—", "删除"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entries = panel.recordMenu(c.record);
        EXPECT_EQ(titlesWithFavourites(entries), c.expected);
        EXPECT_TRUE(entries.back().isDestructive);
    }

    // The open-folder entry hangs the flyout from the record the menu was opened on.
    choose(panel.recordMenu(badLink), "打开收藏夹「工作」");
    EXPECT_EQ(panel.folderGrid().openFolderID(), work.id);
    EXPECT_TRUE(panel.folderGrid().isAnchor(FolderGridState::Anchor(uuid(4))));
    choose(panel.recordMenu(link), "打开链接");
    EXPECT_EQ(urls->opened, std::vector<std::string>{"https://example.com/a"});
}

// The colour of an icon's most opaque pixel.
QColor inkOf(const QIcon& icon, QIcon::Mode mode) {
    const QImage image = icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb best = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(best)) {
                best = image.pixel(x, y);
            }
        }
    }
    return QColor(qRed(best), qGreen(best), qBlue(best));
}

// Every action with an icon, submenus' included.
void collectIconActions(const QMenu& menu, std::vector<QAction*>& found) {
    for (QAction* action : menu.actions()) {
        if (!action->icon().isNull()) {
            found.push_back(action);
        }
        if (action->menu() != nullptr) {
            collectIconActions(*action->menu(), found);
        }
    }
}

// On a dark theme a black glyph vanishes into the menu: each icon takes its entry's text
// colour (删除 the danger colour), and the highlighted text colour under the pointer.
TEST_F(DropdownRecordMenuTest, EveryIconIsDrawnInItsEntrysTextColourOnEveryTheme) {
    const ClipboardRecord link =
        recordOf(3, ClipboardKind::link, "https://example.com", "https://example.com", "https://example.com/a", true);
    useSQLiteBackend({link});
    const ClipboardGroup work = folder("工作", {uuid(3)});
    const ClipboardGroup life = folder("生活", {uuid(3)});
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    AppStateTestAccess::setGroupMembership(*state, {{uuid(3), {life.id, work.id}}});
    const QPalette before = QApplication::palette();

    for (const AppTheme theme :
         {AppTheme::ink, AppTheme::paper, AppTheme::blueprint, AppTheme::glass, AppTheme::pixel, AppTheme::brutalism}) {
        const std::string name(rawValue(theme));
        SCOPED_TRACE(name);
        const test::ThemeUnderTest themed(theme);
        QApplication::setPalette(WidgetPalette::of(PanelTheme::current()));
        const std::unique_ptr<QMenu> menu =
            HistoryMenuPresenter::build(panel.recordMenu(link), HistoryMenuPresenter::Style::view);
        const QPalette colours = menu->palette();
        std::vector<QAction*> icons;
        collectIconActions(*menu, icons);
        EXPECT_GE(icons.size(), 10u) << "every entry and folder of the record's menu";
        for (QAction* action : icons) {
            SCOPED_TRACE(action->text().toStdString());
            const bool danger = action->text() == QStringLiteral("删除");
            const QColor text = colours.color(danger ? QPalette::BrightText : QPalette::Text);
            EXPECT_LT(test::distance(inkOf(action->icon(), QIcon::Normal), text), 12);
            EXPECT_LT(test::distance(inkOf(action->icon(), QIcon::Active), colours.color(QPalette::HighlightedText)),
                      12);
        }
        if (theme != AppTheme::ink && theme != AppTheme::paper && theme != AppTheme::glass) {
            continue;
        }
        // As drawn: in each entry's icon column, the pixel that stands out most from the
        // menu is the entry's text colour.
        menu->ensurePolished();
        menu->resize(menu->sizeHint());
        const QImage shown = menu->grab().toImage();
        testing::keepRender(shown, QStringLiteral("record-menu-%1").arg(QString::fromStdString(name)));
        const double ratio = shown.devicePixelRatio();
        for (QAction* action : menu->actions()) {
            if (action->icon().isNull()) {
                continue;
            }
            SCOPED_TRACE(action->text().toStdString());
            const QRect item = menu->actionGeometry(action);
            EXPECT_EQ(item.height(), ThemedMenu::kItemHeight);
            const QColor ground = shown.pixelColor(QPointF(item.right() - 2, item.center().y()).toPoint() * ratio);
            QColor standout = ground;
            for (int y = item.top(); y <= item.bottom(); ++y) {
                for (int x = item.left(); x < item.left() + ThemedMenu::kItemPadding + 28; ++x) {
                    const QColor pixel = shown.pixelColor(QPoint(x, y) * ratio);
                    if (test::distance(pixel, ground) > test::distance(standout, ground)) {
                        standout = pixel;
                    }
                }
            }
            const bool danger = action->text() == QStringLiteral("删除");
            EXPECT_LT(test::distance(standout, colours.color(danger ? QPalette::BrightText : QPalette::Text)), 60)
                << standout.name().toStdString();
        }
    }
    QApplication::setPalette(before);
}

TEST_F(DropdownRecordMenuTest, ToTodoStoresTheLinkAndShowsTheTodoTabUnlessRefused) {
    const ClipboardRecord link =
        recordOf(3, ClipboardKind::link, "https://example.com", "https://example.com", "https://example.com/a");
    useSQLiteBackend({link});
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    choose(panel.recordMenu(link), "转为待办");
    ASSERT_EQ(state->todos().size(), 1u);
    const TodoItem& todo = state->todos().front();
    EXPECT_EQ(todo.externalLinkString, "https://example.com/a");
    EXPECT_EQ(todo.categoryPath, "最近待办");
    EXPECT_EQ(todo.priority, TodoPriority::normal);
    EXPECT_EQ(todo.sourceRecordID, uuid(3));
    EXPECT_EQ(panel.selectedTab(), Tab::todos);

    panel.setSelectedTab(Tab::text);
    AppStateTestAccess::blockWrites(*state);
    choose(panel.recordMenu(link), "转为待办");
    EXPECT_EQ(state->todos().size(), 1u);
    EXPECT_EQ(panel.selectedTab(), Tab::text);
}

TEST_F(DropdownRecordMenuTest, ToQRCodeMakesACodeThatScansAndShowsTheQRTabUnlessRefused) {
    const ClipboardRecord text = recordOf(1, ClipboardKind::text, "二维码内容", "  二维码内容 https://example.com  ");
    useSQLiteBackend({text});
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    choose(panel.recordMenu(text), "生成二维码");
    ASSERT_EQ(state->qrCodes().size(), 1u);
    EXPECT_EQ(state->qrCodes().front().content, "二维码内容 https://example.com");
    const std::string png = readBytes(state->qrCodes().front().imagePath);
    const auto grey = decodePng(std::vector<std::uint8_t>(png.begin(), png.end()));
    ASSERT_TRUE(grey);
    const auto scanned = scanQRCode(*grey);
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->bytes, "二维码内容 https://example.com");
    EXPECT_EQ(scanned->errorCorrectionLevel, "M");
    EXPECT_EQ(panel.selectedTab(), Tab::qrCodes);

    panel.setSelectedTab(Tab::text);
    AppStateTestAccess::blockWrites(*state);
    choose(panel.recordMenu(text), "生成二维码");
    EXPECT_EQ(state->qrCodes().size(), 1u);
    EXPECT_EQ(panel.selectedTab(), Tab::text);
    std::size_t pictures = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(support / "QRCodes")) {
        ++pictures;
    }
    EXPECT_EQ(pictures, 1u) << "a refused code leaves no picture behind";
    EXPECT_FALSE(panel.feedback()) << "any failure but a missing module says nothing";
}

// A build without the QR module says so at every click, in the banner over the tab the user
// is on, and names the module in the log once; no tab changes.
TEST_F(DropdownRecordMenuTest, AMissingQRModuleSaysSoAtEachClickAndLogsOnce) {
    const ClipboardRecord text = recordOf(1, ClipboardKind::text, "二维码内容", "二维码内容");
    useSQLiteBackend({text});
    createQRCode = [](const ClipboardRecord&, const std::string&) -> QRCodeRecord {
        throw QRCodeError::moduleMissing("tavrilune_qrencode.so: cannot open shared object file");
    };
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    panel.setSelectedTab(Tab::text);
    const auto logger = std::make_shared<DiagnosticLogger>(support / "log", std::make_shared<ManualClock>(), nullptr);
    DiagnosticLogger::install(logger);
    for (int click = 0; click < 2; ++click) {
        panel.dismissFeedback();
        choose(panel.recordMenu(text), "生成二维码");
        EXPECT_EQ(panel.feedback(), MenuBarDropdownModel::Feedback::qrModuleMissing);
        EXPECT_EQ(panel.banner()->message(), QStringLiteral("当前构建无法生成二维码。"));
        EXPECT_EQ(panel.selectedTab(), Tab::text);
    }
    DiagnosticLogger::install(nullptr);
    const std::optional<std::string> log =
        logger->readIfPresent(logger->logDirectory() / DiagnosticLogPolicy::currentFileName);
    ASSERT_TRUE(log);
    EXPECT_EQ(QString::fromStdString(*log).count(QStringLiteral("ERROR  panel moduleMissing: tavrilune_qrencode.so")),
              1)
        << *log;
}

TEST_F(DropdownRecordMenuTest, ARefusedFavouriteSaysWhyInTheFavouritesFooter) {
    const ClipboardRecord text = recordOf(1, ClipboardKind::text, "文本", "文本");
    useSQLiteBackend({text});
    MenuBarDropdownModel& panel = makeModel();
    answerReload(1);
    AppStateTestAccess::blockWrites(*state);
    choose(panel.recordMenu(text), "收藏");
    settle();
    EXPECT_EQ(panel.page(PagedTab::favorites).errorMessage, "数据库处于损坏保护状态，本次收藏未写入磁盘。");
    EXPECT_EQ(panel.favoritesPage()->errorMessage(), QString::fromUtf8("数据库处于损坏保护状态，本次收藏未写入磁盘。"));
}

TEST_F(DropdownRecordMenuTest, APinThatTakesClosesTheDropdownAndARefusedOneLeavesIt) {
    const ClipboardRecord text = recordOf(1, ClipboardKind::text, "文本", "文本");
    useSQLiteBackend({text});
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    choose(panel.recordMenu(text), "贴图到屏幕");
    EXPECT_EQ(closes, 1);
    pinning->accepts = false;
    choose(panel.recordMenu(text), "贴图到屏幕");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(pinning->pinned.size(), 2u);
}

TEST_F(DropdownRecordMenuTest, AQuickTodoIsTrimmedStoredFirstAndTheFieldEmptiesAndKeepsTheKeyboard) {
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    std::vector<int> focus;
    QObject::connect(&panel, &MenuBarDropdownModel::focusRequested, [&](int field) { focus.push_back(field); });
    panel.clickTab(static_cast<int>(Tab::todos));
    scheduler->runReady();
    EXPECT_EQ(panel.focusedField(), MenuBarDropdownModel::Field::quickTodo) << "the header click focuses the field";

    panel.setQuickTodoTitle("   ");
    panel.createQuickTodo();
    EXPECT_TRUE(state->todos().empty());
    EXPECT_EQ(panel.quickTodoTitle(), "   ");

    focus.clear();
    panel.setQuickTodoTitle("  买牛奶  ");
    panel.createQuickTodo();
    ASSERT_EQ(state->todos().size(), 1u);
    const TodoItem& todo = state->todos().front();
    EXPECT_EQ(todo.title, "买牛奶");
    EXPECT_EQ(todo.categoryPath, "最近待办");
    EXPECT_EQ(todo.priority, TodoPriority::normal);
    EXPECT_EQ(todo.dueDate, std::nullopt);
    EXPECT_EQ(panel.quickTodoTitle(), "");
    scheduler->runReady();
    EXPECT_EQ(focus, std::vector<int>{static_cast<int>(MenuBarDropdownModel::Field::quickTodo)});
    EXPECT_EQ(panel.todoRows()->rows().front().values.value("title").toString(), QString::fromUtf8("买牛奶"));

    // Refused: the text stays, the list does not change and the focus is not asked for.
    focus.clear();
    AppStateTestAccess::blockWrites(*state);
    panel.setQuickTodoTitle("写周报");
    panel.createQuickTodo();
    scheduler->runReady();
    EXPECT_EQ(state->todos().size(), 1u);
    EXPECT_EQ(panel.quickTodoTitle(), "写周报");
    EXPECT_TRUE(focus.empty());

    // Reaching the tab by Tab leaves the keyboard in the search field.
    panel.setSelectedTab(Tab::images);
    panel.setFocusedField(MenuBarDropdownModel::Field::search);
    panel.switchTab(Tab::todos);
    scheduler->runReady();
    EXPECT_EQ(panel.focusedField(), MenuBarDropdownModel::Field::search);
}

TEST_F(DropdownRecordMenuTest, ClickingAQRTileCopiesItsBytesAndClosesUnlessTheFileIsGone) {
    useSQLiteBackend({recordOf(1, ClipboardKind::text, "内容", "内容")});
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    const QRCodeRecord code = state->createQRCode(recordOf(1, ClipboardKind::text, "内容", "内容"), "内容");
    panel.copyQRCodeAt(0);
    EXPECT_EQ(pasteboard->lastWritten(PasteboardTypes::png), readBytes(code.imagePath));
    EXPECT_EQ(closes, 1);
    fs::remove(code.imagePath);
    panel.copyQRCodeAt(0);
    EXPECT_EQ(closes, 1);

    EXPECT_EQ(titlesWithFavourites(panel.qrCodeMenu(code)), (std::vector<std::string>{"复制二维码图片", "—", "删除"}));
    TodoItem done{uuid(9),      "完成了",           "",           true,         "最近待办",
                  std::nullopt, TodoPriority::high, std::nullopt, std::nullopt, at(0)};
    EXPECT_EQ(titlesWithFavourites(panel.todoMenu(done)), (std::vector<std::string>{"标记为未完成", "—", "删除"}));
    done.isCompleted = false;
    EXPECT_EQ(titlesWithFavourites(panel.todoMenu(done)), (std::vector<std::string>{"标记为完成", "—", "删除"}));
}

} // namespace
} // namespace tavrilune::testing
