// The dropdown of the real program, opened at the pointer by the history key, with
// clipboard_peer as the client that copies and the field that receives the paste.

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>

#include "core/history/ClipboardGroup.h"
#include "core/settings/AppSettings.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"
#include "tests/core/qrcode/QRCodeTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/Xdotool.h"
#include "tests/x11/e2e/ProgramTestSupport.h"
#include "tests/x11/e2e/RunningProgram.h"

namespace tavrilune {
namespace {

using testing::clickAt;
using testing::commandOutput;
using testing::isOneColour;
using testing::processEventsUntil;
using testing::startClipboardPeer;
using testing::visibleWindowNamed;
using testing::visibleWindowsOf;
using testing::windowGeometry;
using testing::WindowGeometry;

// Where the pieces of the 320 × 440 dropdown lie, as the offscreen renders show them.
constexpr int kTextTabX = 63;
constexpr int kTabY = 22;
constexpr int kFirstRowY = 97;
constexpr int kRowPitch = 32;
constexpr int kQRTabX = 183;
constexpr int kFirstFolderX = 82;
constexpr int kSecondFolderX = 238;
constexpr int kFirstFolderY = 129;
constexpr int kSearchY = 57;
constexpr int kFirstTileX = 82;
constexpr int kFirstTileY = 158;

// What the screen shows there now.
QImage screenArea(const QRect& area) {
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// The first column of the first row of a query, read beside the running program.
std::optional<std::string> scalar(const std::filesystem::path& database, const std::string& sql) {
    sqlite3* connection = nullptr;
    std::optional<std::string> value;
    if (sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(connection, 2000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(connection);
    return value;
}

int rowCount(const std::filesystem::path& database, const char* table) {
    return std::stoi(scalar(database, std::string("SELECT COUNT(*) FROM ") + table).value_or("-1"));
}

class DropdownProgramTest : public testing::LaunchedProgramTest {
protected:
    // A first run creates the storage; the history key then opens the dropdown at the
    // pointer.
    void useCursorStyle() {
        {
            auto first = launch();
            ASSERT_TRUE(waitForLaunchLines());
            endWithSignal(*first);
        }
        withStore([](SQLiteDatabaseStore& store, const Clock&, UuidSource&) {
            AppSettings settings = store.loadSettings();
            settings.historyPanelStyle = HistoryPanelStyle::cursor;
            store.saveSettings(settings);
        });
    }

    // The program's database, opened while the program is not running.
    template <typename Body>
    void withStore(Body body) {
        PosixFileSystem files;
        SystemClock clock;
        RandomUuidSource uuids;
        SQLiteDatabaseStore store(home.database(), home.supportFolder() / "Images", home.supportFolder() / "QRCodes",
                                  files, clock, uuids);
        store.open();
        body(store, clock, uuids);
    }

    void copy(const std::string& text) {
        auto owner = startClipboardPeer({"--text", QString::fromStdString(text)});
        ASSERT_TRUE(processEventsUntil([&] {
            return scalar(home.database(), "SELECT COUNT(*) FROM clipboard_records WHERE text = '" + text + "'") == "1";
        })) << "never recorded: "
            << text;
    }

    // Opens the dropdown beside the pointer with the history key and waits for it to
    // hold the keyboard.
    std::optional<WindowGeometry> openAtPointer() {
        EXPECT_EQ(QProcess::execute("xdotool", {"mousemove", "400", "300", "key", "alt+v"}), 0);
        QString dropdown;
        const bool shown = processEventsUntil([&] {
            dropdown = visibleWindowNamed("Tavrilune");
            return !dropdown.isEmpty() &&
                   commandOutput("xdotool", {"getactivewindow"}).toULongLong() == dropdown.toULongLong();
        });
        EXPECT_TRUE(shown) << "the dropdown never opened with the keyboard";
        return shown ? windowGeometry(dropdown) : std::nullopt;
    }

    // Seven favourite texts ("收藏 1" the most recently favourited) and two folders.
    void seedFavourites() {
        withStore([](SQLiteDatabaseStore& store, const Clock& clock, UuidSource& uuids) {
            const Date now = clock.now();
            std::vector<Uuid> ids;
            for (int n = 7; n >= 1; --n) {
                const std::string text = "收藏 " + std::to_string(n);
                ClipboardRecord record = testing::recordFixture(uuids.next(), ClipboardKind::text, text, text);
                record.createdAt = Date::fromSecondsSince1970(now.secondsSince1970 - 100 - n);
                record.favoritedAt = Date::fromSecondsSince1970(now.secondsSince1970 - n);
                (void)store.upsertRecord(record, ClipboardHistoryLimits::defaults());
                ids.push_back(record.id);
            }
            store.createGroup(ClipboardGroup{uuids.next(), "工作", 0, now, now}, {ids[0], ids[1]});
            store.createGroup(ClipboardGroup{uuids.next(), "生活", 3, now, now}, {ids[2]});
        });
    }

    // The program, started a second time after the first run made its storage and the
    // history key was set to open the dropdown at the pointer.
    std::unique_ptr<testing::RunningProgram> launchWithCursorStyle(bool withFavourites) {
        useCursorStyle();
        if (withFavourites) {
            seedFavourites();
        }
        auto program = launch();
        if (!waitForLaunchLines(1)) {
            ADD_FAILURE() << "the program did not start";
            return nullptr;
        }
        return program;
    }

    // The helper's text field, once it holds the keyboard: what the program pastes, and
    // what it types, land there.
    std::unique_ptr<testing::PeerProcess> startField() {
        std::unique_ptr<testing::PeerProcess> field = startClipboardPeer({"--field"});
        if (!waitForKeyboardIn(*field)) {
            ADD_FAILURE() << "the field never came to the front";
            return nullptr;
        }
        return field;
    }

    static bool waitForKeyboardIn(const testing::PeerProcess& peer) {
        const QString process = QString::number(peer.processId());
        return processEventsUntil([&] {
            return commandOutput("xdotool", {"getactivewindow", "getwindowpid"}) == process;
        });
    }

    bool waitUntilClosed() {
        return processEventsUntil([] { return visibleWindowNamed("Tavrilune").isEmpty(); });
    }
};

TEST_F(DropdownProgramTest, TheTextTabListsCopiesNewestFirstFiltersThemAndPastesAClickedRow) {
    auto program = launchWithCursorStyle(false);
    ASSERT_TRUE(program);
    copy("alpha one");
    copy("bravo two");
    copy("charlie three");

    std::unique_ptr<testing::PeerProcess> field = startField();
    ASSERT_TRUE(field);

    // Newest first: the third row is the first copy, clicked once the text tab shows
    // its rows.
    std::optional<WindowGeometry> frame = openAtPointer();
    ASSERT_TRUE(frame);
    const auto row = [&](int index) {
        return QRect(frame->x + 16, frame->y + kFirstRowY + index * kRowPitch - kRowPitch / 2 + 4, 200, kRowPitch - 8);
    };
    clickAt(frame->x + kTextTabX, frame->y + kTabY);
    ASSERT_TRUE(processEventsUntil([&] { return !isOneColour(screenArea(row(2))); }))
        << "the text tab never showed its rows";
    clickAt(frame->x + 100, frame->y + kFirstRowY + 2 * kRowPitch);
    EXPECT_TRUE(waitUntilClosed()) << "the dropdown stayed after the paste";
    EXPECT_TRUE(field->waitForLine("text:alpha one")) << field->lines().join('\n').toStdString();

    // The tab is kept; "b" leaves only the record that holds one once the search applies.
    frame = openAtPointer();
    ASSERT_TRUE(frame);
    // The search applies 150 ms after the key and the tab reloads: it has once the first
    // row shows a record and the second none.
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", "b"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return !isOneColour(screenArea(row(0))) && isOneColour(screenArea(row(1))); }))
        << "the search never applied";
    clickAt(frame->x + 100, frame->y + kFirstRowY);
    EXPECT_TRUE(waitUntilClosed());
    EXPECT_TRUE(field->waitForLine("text:alpha onebravo two"))
        << field->lines().join('\n').toStdString() << "\nthe program logged:\n"
        << ::testing::PrintToString(home.logLines());

    endWithSignal(*program);
}

TEST_F(DropdownProgramTest, ArrowsAndReturnPasteAFavouriteWithoutTheMouse) {
    auto program = launchWithCursorStyle(true);
    ASSERT_TRUE(program);
    std::unique_ptr<testing::PeerProcess> field = startField();
    ASSERT_TRUE(field);

    // Opened by key, the selection starts on the first folder; two steps down is the
    // first card.
    ASSERT_TRUE(openAtPointer());
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "--delay", "60", "Down", "Down", "Return"}), 0);
    EXPECT_TRUE(waitUntilClosed());
    EXPECT_TRUE(field->waitForLine("text:收藏 1")) << field->lines().join('\n').toStdString();
    endWithSignal(*program);
}

TEST_F(DropdownProgramTest, AFolderOpensInAFlyoutBesideItThatClosesWithoutTakingTheKeyboardFromOthers) {
    auto program = launchWithCursorStyle(true);
    ASSERT_TRUE(program);
    std::unique_ptr<testing::PeerProcess> field = startField();
    ASSERT_TRUE(field);

    std::optional<WindowGeometry> frame = openAtPointer();
    ASSERT_TRUE(frame);
    const QString dropdown = visibleWindowNamed("Tavrilune");
    const auto openFlyout = [&](int tileX) -> std::optional<WindowGeometry> {
        clickAt(frame->x + tileX, frame->y + kFirstFolderY);
        QString flyout;
        if (!processEventsUntil([&] {
                flyout = visibleWindowNamed("收藏夹");
                return !flyout.isEmpty();
            })) {
            return std::nullopt;
        }
        return windowGeometry(flyout);
    };
    std::optional<WindowGeometry> flyout = openFlyout(kFirstFolderX);
    ASSERT_TRUE(flyout) << "no flyout window was mapped";
    EXPECT_GE(flyout->x, frame->x + kFirstFolderX) << "the flyout stands beside the tile's trailing edge";

    // A press inside the flyout keeps both.
    clickAt(flyout->x + flyout->width / 2, flyout->y + 12);
    EXPECT_FALSE(processEventsUntil(
        [] { return visibleWindowNamed("收藏夹").isEmpty() || visibleWindowNamed("Tavrilune").isEmpty(); }, 600));

    // A press in the dropdown's search field closes only the flyout, and the dropdown
    // holds the keyboard again.
    // (The flyout covers the dropdown right of the tile's trailing edge.)
    clickAt(frame->x + 60, frame->y + kSearchY);
    EXPECT_TRUE(processEventsUntil([] { return visibleWindowNamed("收藏夹").isEmpty(); }));
    EXPECT_FALSE(visibleWindowNamed("Tavrilune").isEmpty());
    EXPECT_TRUE(processEventsUntil([&] {
        return commandOutput("xdotool", {"getactivewindow"}).toULongLong() == dropdown.toULongLong();
    })) << "the dropdown did not take the keyboard back";

    // A press in the helper closes both and leaves it the keyboard. (The other folder's
    // flyout this time: a press on a tile right after its own flyout closed is taken for
    // the press that closed it.)
    flyout = openFlyout(kSecondFolderX);
    ASSERT_TRUE(flyout) << "the other folder's flyout never opened";
    const auto fieldFrame = windowGeometry(visibleWindowNamed("clipboard_peer field"));
    ASSERT_TRUE(fieldFrame);
    clickAt(fieldFrame->x + 20, fieldFrame->y + fieldFrame->height / 2);
    EXPECT_TRUE(processEventsUntil([] {
        return visibleWindowNamed("收藏夹").isEmpty() && visibleWindowNamed("Tavrilune").isEmpty();
    })) << "the flyout or the dropdown stayed";
    ASSERT_TRUE(waitForKeyboardIn(*field)) << "the helper never had the keyboard back";
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", "xyz"}), 0);
    EXPECT_TRUE(field->waitForLine("text:xyz")) << field->lines().join('\n').toStdString();
    endWithSignal(*program);
}

// Whether that part of the screen holds near-black and near-white pixels both, as a QR
// code's modules on their light ground do.
bool showsDarkAndLight(const QRect& area) {
    const QImage image = screenArea(area);
    bool dark = false;
    bool light = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            dark = dark || grey < 60;
            light = light || grey > 200;
        }
    }
    return dark && light;
}

TEST_F(DropdownProgramTest, ARowsMenuMakesAQRCodeWhoseTileCopiesItsPictureWithoutANewRecord) {
    auto program = launchWithCursorStyle(false);
    ASSERT_TRUE(program);
    const std::string content = "QR 端到端 https://example.com/e2e";
    copy(content);
    std::unique_ptr<testing::PeerProcess> field = startClipboardPeer({"--field"});

    std::optional<WindowGeometry> frame = openAtPointer();
    ASSERT_TRUE(frame);
    clickAt(frame->x + kTextTabX, frame->y + kTabY);
    const int before = static_cast<int>(visibleWindowsOf(*program).size());
    const auto rightClickRow = [&] {
        ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(frame->x + 100),
                                                QString::number(frame->y + kFirstRowY), "click", "3"}),
                  0);
    };
    rightClickRow();
    ASSERT_TRUE(processEventsUntil([&] { return static_cast<int>(visibleWindowsOf(*program).size()) > before; }))
        << "no menu window was mapped";

    // A click elsewhere in the dropdown closes only the menu.
    clickAt(frame->x + 160, frame->y + 400);
    EXPECT_TRUE(processEventsUntil([&] { return static_cast<int>(visibleWindowsOf(*program).size()) == before; }))
        << "the menu stayed";
    EXPECT_FALSE(processEventsUntil([] { return visibleWindowNamed("Tavrilune").isEmpty(); }, 500))
        << "the dropdown went with the menu";

    // "生成二维码" is the sixth entry of a plain text's menu.
    rightClickRow();
    ASSERT_TRUE(processEventsUntil([&] { return static_cast<int>(visibleWindowsOf(*program).size()) > before; }));
    ASSERT_EQ(QProcess::execute("xdotool",
                                {"key", "--delay", "60", "Down", "Down", "Down", "Down", "Down", "Down", "Return"}),
              0);
    ASSERT_TRUE(processEventsUntil([&] { return rowCount(home.database(), "qr_codes") == 1; }))
        << "no QR code was made";
    const int records = rowCount(home.database(), "clipboard_records");

    // The dropdown now shows the QR tab; once its one tile shows the code, with the menu
    // gone, a click on it copies the picture and closes the dropdown.
    const QRect codeMiddle(frame->x + kFirstTileX - 20, frame->y + kFirstTileY - 20, 40, 40);
    ASSERT_TRUE(processEventsUntil([&] {
        return static_cast<int>(visibleWindowsOf(*program).size()) == before && showsDarkAndLight(codeMiddle);
    })) << "the QR tab never showed the code";
    clickAt(frame->x + kFirstTileX, frame->y + kFirstTileY);
    EXPECT_TRUE(waitUntilClosed()) << "the dropdown stayed after the copy";
    QByteArray png;
    ASSERT_TRUE(processEventsUntil([&] {
        png = testing::clipboardPNGBytes();
        return png.startsWith("\x89PNG");
    })) << "the clipboard never held the picture";
    const auto image = testing::decodePng(std::vector<std::uint8_t>(png.begin(), png.end()));
    ASSERT_TRUE(image);
    const auto scanned = testing::scanQRCode(*image);
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->bytes, scalar(home.database(), "SELECT content FROM qr_codes"));
    EXPECT_FALSE(processEventsUntil([&] { return rowCount(home.database(), "clipboard_records") != records; }, 1000))
        << "the copied picture became a record";
    endWithSignal(*program);
}

} // namespace
} // namespace tavrilune
