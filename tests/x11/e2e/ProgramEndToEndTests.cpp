// The real program in a private X server with a home folder of its own: what it writes
// at start-up, what it records and pastes, and how it ends.

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/panels/design/ThemedMenu.h"
#include "core/qrcode/QRCodeFileStore.h"
#include "core/settings/AppSettings.h"
#include "core/storage/PersistentSettings.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"
#include "tests/core/qrcode/QRCodeTestSupport.h"
#include "tests/core/storage/StorageTestSupport.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/ChildProcesses.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/RootPattern.h"
#include "tests/x11/Xdotool.h"
#include "tests/x11/e2e/ProgramTestSupport.h"
#include "tests/x11/e2e/RunningProgram.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using testing::clickAt;
using testing::commandOutput;
using ::testing::HasSubstr;
using testing::isOneColour;
using testing::processEventsUntil;
using testing::query;
using testing::RunningProgram;
using testing::startCapture;
using testing::startClipboardPeer;
using testing::visibleOverlays;
using testing::visibleWindowNamed;
using testing::windowGeometry;
using testing::WindowGeometry;

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(std::make_unique<testing::ProgramApplicationEnvironment>().release());

std::optional<AppSettings> storedSettings(const fs::path& database) {
    const auto rows = query(database, "SELECT payload FROM settings WHERE id = 1");
    if (rows.empty() || !rows.front().front()) {
        return std::nullopt;
    }
    return PersistentSettings::decode(*rows.front().front()).domainSettings();
}

// The contents of every file in the folder, by name.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        contents[entry.path().filename().string()] =
            entry.is_regular_file() ? testing::readBytes(entry.path()) : std::string("<folder>");
    }
    return contents;
}

// What the program logged about hot keys and pastes.
std::string pasteLines(const std::vector<std::string>& lines) {
    std::string result;
    for (const std::string& line : lines) {
        if (line.starts_with("paste ") || line.starts_with("hotkey pressed")) {
            result += line + "\n";
        }
    }
    return result;
}

// An XEmbed system tray along the top edge, right-aligned, as desktop panels hold one.
class Tray {
public:
    Tray() {
        process_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                                  "--SetDockType", "true"});
        EXPECT_TRUE(process_.waitForStarted()) << "trayer did not start";
        EXPECT_TRUE(processEventsUntil([] { return !visibleWindowNamed("panel").isEmpty(); }))
            << "trayer never mapped its window";
    }
    ~Tray() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Where our icon is once the tray has embedded it.
    std::optional<WindowGeometry> waitForIcon() const {
        QString icon;
        if (!processEventsUntil([&] {
                icon = iconWindow();
                return !icon.isEmpty();
            })) {
            return std::nullopt;
        }
        return windowGeometry(icon);
    }

    // The window our icon lives in, embedded somewhere below the tray's window.
    QString iconWindow() const {
        const QString tree = commandOutput("xwininfo", {"-tree", "-id", visibleWindowNamed("panel")});
        for (const QString& line : tree.split('\n')) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith("0x") && trimmed.contains("\"tavrilune\": (")) {
                return trimmed.section(' ', 0, 0);
            }
        }
        return {};
    }

private:
    QProcess process_;
};

// Whether the window of `peer` holds the keyboard, waiting for it a while.
bool holdsKeyboard(testing::PeerProcess& peer) {
    const QString process = QString::number(peer.processId());
    return processEventsUntil([&] { return commandOutput("xdotool", {"getactivewindow", "getwindowpid"}) == process; });
}

class ProgramTest : public testing::LaunchedProgramTest {
protected:
    // A hot key held as a person holds it: let go once the window titled `title` has the
    // keyboard.
    static void holdHotKeyUntilActive(const QString& modifier, const QString& key, const QString& title) {
        ASSERT_EQ(QProcess::execute("xdotool", {"keydown", modifier + "+" + key}), 0);
        const bool active = processEventsUntil([&] {
            return commandOutput("xdotool", {"getactivewindow", "getwindowname"}) == title;
        });
        ASSERT_EQ(QProcess::execute("xdotool", {"keyup", key, "keyup", modifier}), 0);
        ASSERT_TRUE(active) << title.toStdString() << " never took the keyboard";
    }

    // Changes one field of the stored settings while the program is not running; `value`
    // is a string, or JSON when `isJson`.
    bool writeSettingsField(const std::string& field, const std::string& value, bool isJson = false) {
        sqlite3* connection = nullptr;
        if (sqlite3_open_v2(home.database().c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(connection);
            return false;
        }
        const std::string quoted = "'" + value + "'";
        const std::string sql = "UPDATE settings SET payload = json_set(CAST(payload AS TEXT), '$." + field + "', " +
                                (isJson ? "json(" + quoted + ")" : quoted) + ") WHERE id = 1";
        const bool written = sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                             sqlite3_changes(connection) == 1;
        sqlite3_close(connection);
        return written;
    }

    // Settings made by a first launch, then set so that a copy is the selection itself
    // (without the export's margin), over a root painted with `pattern`.
    void prepareUnpaddedCopies(const testing::RootPattern& pattern) {
        {
            auto first = launch();
            ASSERT_TRUE(waitForLaunchLines());
            endWithSignal(*first);
        }
        ASSERT_TRUE(writeSettingsField("screenshotStyle.contentPadding", "0", true));
        ASSERT_TRUE(pattern.paint(folder.path()));
    }
};

TEST_F(ProgramTest, LaunchLogsTheStartUpInOrderAndCreatesStorageWithDefaultSettings) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());

    const std::vector<std::string> lines = home.logLines();
    const std::vector<std::string> expectedInOrder = {
        "launch applicationDidFinishLaunching",
        "persist load state=",
        "launch session version=",
        "launch hotkeys history=",
        "launch configureStatusItem begin",
        "hotkey start registered=",
    };
    auto next = lines.begin();
    for (const std::string& expected : expectedInOrder) {
        next = std::find_if(next, lines.end(), [&](const std::string& line) { return line.starts_with(expected); });
        ASSERT_NE(next, lines.end()) << "no \"" << expected << "\" after the lines before it in\n"
                                     << ::testing::PrintToString(lines);
    }
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr("writesAllowed=true")));
    // No update channel in this build: no updater line.
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(HasSubstr("updater configured"))));

    // The first write made the first backup beside the database.
    ASSERT_TRUE(processEventsUntil([&] { return fs::exists(home.database().string() + ".bak"); }));
    EXPECT_EQ(testing::modeOf(home.supportFolder()), 0700u);
    EXPECT_EQ(testing::modeOf(home.database()), 0600u);
    EXPECT_EQ(testing::modeOf(home.database().string() + ".bak"), 0600u);
    const std::optional<AppSettings> settings = storedSettings(home.database());
    ASSERT_TRUE(settings.has_value()) << "no settings row";
    EXPECT_EQ(*settings, AppSettings::defaults());

    endWithSignal(*program);
}

TEST_F(ProgramTest, CopiedTextBecomesARecordAndTheFirstQuickActionPastesIt) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());

    const std::string text = "端到端 copied by another client";
    auto owner = startClipboardPeer({"--text", QString::fromStdString(text)});
    const std::string recordQuery = "SELECT kind, last_used_at FROM clipboard_records WHERE text = '" + text + "'";
    ASSERT_TRUE(processEventsUntil([&] { return !query(home.database(), recordQuery).empty(); }))
        << "the copied text never became a record";
    EXPECT_EQ(query(home.database(), recordQuery).front().front(), "text");

    std::unique_ptr<testing::PeerProcess> field = startClipboardPeer({"--field"});
    const QString fieldProcess = QString::number(field->processId());
    ASSERT_TRUE(processEventsUntil([&] {
        return commandOutput("xdotool", {"getactivewindow", "getwindowpid"}) == fieldProcess;
    })) << "the field never came to the front";

    // The first quick action's key, command+1, is Ctrl+1 on Linux. Held as a person
    // holds it: let go only once the program has taken the press, which grabs the
    // keyboard for it until the 1 is up.
    ASSERT_EQ(QProcess::execute("xdotool", {"keydown", "ctrl+1"}), 0);
    EXPECT_TRUE(processEventsUntil([&] {
        const auto lines = home.logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("hotkey pressed"); });
    }));
    ASSERT_EQ(QProcess::execute("xdotool", {"keyup", "1", "keyup", "ctrl"}), 0);
    EXPECT_TRUE(field->waitForLine("text:" + QString::fromStdString(text)))
        << "the field shows \"" << field->lines().join('\n').toStdString() << "\"; the program logged:\n"
        << pasteLines(home.logLines());
    // A paste marks the record as used.
    EXPECT_TRUE(processEventsUntil([&] {
        const auto rows = query(home.database(), recordQuery);
        return !rows.empty() && rows.front()[1].has_value();
    }));

    endWithSignal(*program);
}

TEST_F(ProgramTest, TrayClickOpensTheDropdownUnderTheIconAndAClickElsewhereClosesItWithoutTakingTheClick) {
    Tray tray;
    std::unique_ptr<testing::PeerProcess> field = startClipboardPeer({"--field"});
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    const auto iconFrame = tray.waitForIcon();
    ASSERT_TRUE(iconFrame.has_value()) << "the tray never embedded the icon";
    const auto clickIcon = [&] { clickAt(iconFrame->x + iconFrame->width / 2, iconFrame->y + iconFrame->height / 2); };

    clickIcon();
    QString dropdown;
    ASSERT_TRUE(processEventsUntil([&] {
        dropdown = visibleWindowNamed("Tavrilune");
        return !dropdown.isEmpty();
    })) << "no dropdown appeared";
    ASSERT_TRUE(processEventsUntil([&] {
        return commandOutput("xdotool", {"getactivewindow"}).toULongLong() == dropdown.toULongLong();
    })) << "the dropdown never took the keyboard";
    const auto frame = windowGeometry(dropdown);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->width, 320);
    EXPECT_EQ(frame->height, 440);
    EXPECT_EQ(frame->y, iconFrame->y + iconFrame->height + 6);
    EXPECT_EQ(frame->x + frame->width, 1920);

    // A wheel turn is no click; a click into the field closes the dropdown and still
    // reaches the field.
    const QString fieldWindow = visibleWindowNamed("clipboard_peer field");
    const auto fieldFrame = windowGeometry(fieldWindow);
    ASSERT_TRUE(fieldFrame.has_value());
    clickAt(fieldFrame->x + 20, fieldFrame->y + fieldFrame->height / 2, 4);
    EXPECT_FALSE(processEventsUntil([&] { return visibleWindowNamed("Tavrilune").isEmpty(); }, 500))
        << "a wheel turn closed the dropdown";
    clickAt(fieldFrame->x + 20, fieldFrame->y + fieldFrame->height / 2);
    EXPECT_TRUE(processEventsUntil([&] { return visibleWindowNamed("Tavrilune").isEmpty(); }))
        << "the click elsewhere left the dropdown open";
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", "abc"}), 0);
    EXPECT_TRUE(field->waitForLine("text:abc")) << field->lines().join('\n').toStdString();

    // Open again; a click on the icon closes it and does not open it anew.
    clickIcon();
    ASSERT_TRUE(processEventsUntil([&] { return !visibleWindowNamed("Tavrilune").isEmpty(); }));
    clickIcon();
    EXPECT_TRUE(processEventsUntil([&] { return visibleWindowNamed("Tavrilune").isEmpty(); }));
    EXPECT_FALSE(processEventsUntil([&] { return !visibleWindowNamed("Tavrilune").isEmpty(); }, 500))
        << "the click on the icon opened the dropdown again";

    endWithSignal(*program);
}

TEST_F(ProgramTest, UnderTheCursorStyleTheHistoryKeyOpensTheDropdownBesideThePointerAndClosesIt) {
    {
        auto first = launch();
        ASSERT_TRUE(waitForLaunchLines());
        endWithSignal(*first);
    }
    ASSERT_TRUE(writeSettingsField("historyPanelStyle", "cursor"));
    ASSERT_EQ(storedSettings(home.database())->historyPanelStyle, HistoryPanelStyle::cursor);
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines(1));

    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "500", "500", "key", "alt+v"}), 0);
    QString dropdown;
    ASSERT_TRUE(processEventsUntil([&] {
        dropdown = visibleWindowNamed("Tavrilune");
        return !dropdown.isEmpty();
    }));
    const auto frame = windowGeometry(dropdown);
    ASSERT_TRUE(frame.has_value());
    // The pointer stands at the centre of its pixel, 8 to the right and 8 below.
    EXPECT_NEAR(frame->x, 508, 1);
    EXPECT_NEAR(frame->y, 508, 1);

    ASSERT_EQ(QProcess::execute("xdotool", {"key", "alt+v"}), 0);
    EXPECT_TRUE(processEventsUntil([&] { return visibleWindowNamed("Tavrilune").isEmpty(); }));
    endWithSignal(*program);
}

TEST_F(ProgramTest, AnotherWindowTakingTheKeyboardAfterTheFirstMomentsClosesTheDropdownWithALogLine) {
    Tray tray;
    std::unique_ptr<testing::PeerProcess> field = startClipboardPeer({"--field"});
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    const auto iconFrame = tray.waitForIcon();
    ASSERT_TRUE(iconFrame.has_value()) << "the tray never embedded the icon";
    clickAt(iconFrame->x + iconFrame->width / 2, iconFrame->y + iconFrame->height / 2);
    ASSERT_TRUE(processEventsUntil([&] { return !visibleWindowNamed("Tavrilune").isEmpty(); }));
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "10", "1000"}), 0);

    // Past the moment in which the dropdown takes the keyboard back.
    EXPECT_FALSE(processEventsUntil([&] { return visibleWindowNamed("Tavrilune").isEmpty(); }, 1000));
    ASSERT_EQ(QProcess::execute("xdotool", {"windowactivate", visibleWindowNamed("clipboard_peer field")}), 0);
    EXPECT_TRUE(processEventsUntil([&] { return visibleWindowNamed("Tavrilune").isEmpty(); }));
    EXPECT_TRUE(processEventsUntil([&] {
        const auto lines = home.logLines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("panel dropdown hide reason=resignKey key=none active=false sinceOpen=");
        });
    })) << ::testing::PrintToString(home.logLines());
    endWithSignal(*program);
}

TEST_F(ProgramTest, SecondInstanceLeavesWithoutTouchingStorage) {
    auto first = launch();
    ASSERT_TRUE(waitForLaunchLines());
    ASSERT_TRUE(processEventsUntil([&] { return fs::exists(home.database().string() + ".bak"); }));
    const auto before = folderContents(home.supportFolder());

    RunningProgram second(home.environment());
    ASSERT_TRUE(second.waitForExit());
    EXPECT_TRUE(second.exitedNormally());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_THAT(second.standardError(), HasSubstr("Tavrilune 已在运行。"));
    EXPECT_FALSE(second.hasLine("first-poll"));

    EXPECT_EQ(folderContents(home.supportFolder()), before);
    const auto lines = home.logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "launch applicationDidFinishLaunching"), 1);
    endWithSignal(*first);
}

TEST_F(ProgramTest, TerminationSignalStoresTheLastSettingsChangeAndClosesStorageCleanly) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    ASSERT_FALSE(storedSettings(home.database()).value_or(AppSettings::defaults()).isMonitoringPaused);

    // The change is saved 0.3 s after it is made; the request to end comes right after it,
    // in the same signal.
    endWithSignal(*program, SIGUSR1);
    // A closed connection leaves no write-ahead log behind.
    EXPECT_FALSE(fs::exists(home.database().string() + "-wal"));
    const std::optional<AppSettings> settings = storedSettings(home.database());
    ASSERT_TRUE(settings.has_value());
    EXPECT_TRUE(settings->isMonitoringPaused) << ::testing::PrintToString(home.logLines());

    const std::size_t linesBefore = home.logLines().size();
    auto again = launch();
    ASSERT_TRUE(waitForLaunchLines(1));
    const std::vector<std::string> lines = home.logLines();
    const std::vector<std::string> secondLaunch(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end());
    EXPECT_THAT(secondLaunch, ::testing::Contains("persist load state=loaded writesAllowed=true"));
    for (const char* word : {"recover", "quarantin", "corrupt", "damaged"}) {
        EXPECT_THAT(secondLaunch, ::testing::Not(::testing::Contains(HasSubstr(word))));
    }
    for (const auto& entry : fs::directory_iterator(home.supportFolder())) {
        EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr("corrupt")));
    }
    endWithSignal(*again);
}

// A logout right after a copy: the request to end comes as soon as the other program
// holds the clipboard, before any tick of the poll has read the 800 KB it offers.
TEST_F(ProgramTest, ACopyMadeRightBeforeTheRequestToEndIsStored) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    const std::string text = "copied right before the end " + std::string(800 * 1024, 'x');
    const fs::path file = folder.path() / "copied.txt";
    { std::ofstream(file, std::ios::binary) << text; }
    auto owner = startClipboardPeer({"--target", QString::fromStdString("text/plain=" + file.string())});

    endWithSignal(*program);
    const auto rows = query(home.database(), "SELECT text FROM clipboard_records");
    ASSERT_EQ(rows.size(), 1U) << ::testing::PrintToString(home.logLines());
    EXPECT_TRUE(rows.front().front() == text);
}

// Whether the process holds a POSIX lock on the file, as /proc/locks lists them:
// "1: POSIX  ADVISORY  READ 1234 00:2a:5678 128 128".
bool holdsPosixLock(qint64 pid, const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return false;
    }
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, owner, device;
        fields >> number >> kind >> advisory >> mode >> owner >> device;
        if (kind == "POSIX" && owner == std::to_string(pid) &&
            device.substr(device.rfind(':') + 1) == std::to_string(info.st_ino)) {
            return true;
        }
    }
    return false;
}

TEST_F(ProgramTest, AnOutsideReadAfterTheBackupLeavesTheLocksAndNoCopyIsLostToAKill) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    const auto storedTexts = [&] {
        std::vector<std::string> texts;
        for (const auto& row : query(home.database(), "SELECT text FROM clipboard_records ORDER BY created_at")) {
            texts.push_back(row.front().value_or(""));
        }
        return texts;
    };
    std::vector<std::string> copied;
    std::unique_ptr<testing::PeerProcess> owner;
    const auto copy = [&](const std::string& text) {
        owner = startClipboardPeer({"--text", QString::fromStdString(text)});
        copied.push_back(text);
        return processEventsUntil([&] { return storedTexts() == copied; });
    };

    ASSERT_TRUE(copy("first copy before the outside read"));
    ASSERT_TRUE(processEventsUntil([&] { return fs::exists(home.database().string() + ".bak"); }));
    EXPECT_TRUE(holdsPosixLock(program->processId(), home.database())) << "the backup released the locks";

    // What a user does in a terminal: the sqlite3 shell opens the database for reading and
    // writing, reads and closes it.
    EXPECT_EQ(commandOutput("sqlite3", {QString::fromStdString(home.database().string()),
                                        "SELECT count(*) FROM clipboard_records"}),
              "1");
    EXPECT_TRUE(fs::exists(home.database().string() + "-wal")) << "the outside read removed the program's log";
    EXPECT_TRUE(holdsPosixLock(program->processId(), home.database()));

    ASSERT_TRUE(copy("second copy after the outside read"));
    ASSERT_TRUE(copy("third copy after the outside read"));
    program->signal(SIGKILL);
    ASSERT_TRUE(program->waitForExit());

    auto again = launch();
    ASSERT_TRUE(waitForLaunchLines(1));
    EXPECT_EQ(storedTexts(), copied);
    EXPECT_EQ(commandOutput("sqlite3", {QString::fromStdString(home.database().string()), "PRAGMA integrity_check"}),
              "ok");
    endWithSignal(*again);
}

QImage rootImage() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// The sum of the channel differences of two colours, 0 … 765.
int colourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Waits until the screen's `area` shows something drawn (not one colour) other than what
// `before` showed there, the same in two looks in a row: what was drawn there anew has
// come to rest. False if it never does.
bool drawnAnew(const QRect& area, const QImage& before) {
    const QImage was = before.copy(area);
    QImage last;
    return processEventsUntil([&] {
        const QImage now = rootImage().copy(area);
        const bool agrees = now != was && now == last && !isOneColour(now);
        last = now;
        return agrees;
    });
}

// Whether the content of a drawer, which slides in from the screen's edge, has come all
// the way in: the strip along the drawer's far side, bare background while the content
// is on its way, then shows the content's border.
bool slidIn(const QRect& farSide, const QImage& before) {
    const QImage now = rootImage().copy(farSide);
    return now != before.copy(farSide) && !isOneColour(now);
}

// The program's windows that are mapped now.
QStringList programWindows() {
    const QString found = commandOutput("xdotool", {"search", "--onlyvisible", "--class", "tavrilune"});
    return found.isEmpty() ? QStringList() : found.split('\n');
}

// Whether a window of the program's that was not among `before` covers `point` and shows
// something other than `screen` showed there: a menu that has opened and painted.
bool menuPaintedAt(QPoint point, const QStringList& before, const QImage& screen) {
    for (const QString& window : programWindows()) {
        const auto frame = before.contains(window) ? std::nullopt : windowGeometry(window);
        const QRect area = frame ? QRect(frame->x, frame->y, frame->width, frame->height) : QRect();
        if (area.contains(point) && rootImage().copy(area) != screen.copy(area)) {
            return true;
        }
    }
    return false;
}

// A right click at `at`; true once a menu of the program's has painted over `item`.
bool openMenu(QPoint at, QPoint item) {
    const QStringList windows = programWindows();
    const QImage screen = rootImage();
    clickAt(at.x(), at.y(), 3);
    return processEventsUntil([&] { return menuPaintedAt(item, windows, screen); });
}

TEST_F(ProgramTest, ScreenshotHotKeyFreezesTheScreenUnderThePointerAndEscapeClosesIt) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QColor before(0x33, 0x66, 0x99);
    ASSERT_EQ(QProcess::execute("xsetroot", {"-solid", before.name()}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "300", "300", "key", "alt+s"}), 0);

    ASSERT_TRUE(processEventsUntil([] { return !visibleOverlays().isEmpty(); })) << program->standardError();
    const QStringList overlays = visibleOverlays();
    ASSERT_EQ(overlays.size(), 1);
    const QString geometry = commandOutput("xdotool", {"getwindowgeometry", "--shell", overlays.front()});
    EXPECT_THAT(geometry.toStdString(), HasSubstr("X=0\nY=0\nWIDTH=" + std::to_string(screen.width()) +
                                                  "\nHEIGHT=" + std::to_string(screen.height())));
    EXPECT_TRUE(waitForLogLine("screenshot capture began ocr=false size=" + std::to_string(screen.width()) + "x" +
                               std::to_string(screen.height())));

    // What lies beneath changes; the overlay keeps showing the screen as it was, dimmed
    // to half while nothing is chosen. Until its first frame lands, a freshly mapped
    // window still shows the old pixels (or black), and a loaded machine may take a
    // while to draw it: the test waits for the dimmed picture, never for the new screen.
    ASSERT_EQ(QProcess::execute("xsetroot", {"-solid", "#cc2222"}), 0);
    const QColor half(before.red() / 2, before.green() / 2, before.blue() / 2);
    QImage frozen;
    EXPECT_TRUE(processEventsUntil([&] {
        frozen = rootImage();
        return colourDistance(frozen.pixelColor(500, 500), half) <= 4;
    })) << "the overlay shows "
        << frozen.pixelColor(500, 500).name().toStdString();
    const QDir renders(QFileInfo(QStringLiteral(TAVRILUNE_TEST_OUTPUT)).dir().filePath(QStringLiteral("test-renders")));
    QDir().mkpath(renders.path());
    EXPECT_TRUE(frozen.save(renders.filePath(QStringLiteral("capture-overlay-frozen.png"))));

    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
    EXPECT_TRUE(processEventsUntil([] { return visibleOverlays().isEmpty(); }));
    EXPECT_TRUE(processEventsUntil([] { return rootImage().pixelColor(500, 500) == QColor(0xcc, 0x22, 0x22); }));
    endWithSignal(*program);
}

// What the clipboard's owner hands out as a PNG, decoded.
QImage clipboardPNG() { return QImage::fromData(testing::clipboardPNGBytes(), "PNG"); }

TEST_F(ProgramTest, ReturnADoubleClickOrTheCopyKeyCopiesTheSelectionsNativePixelsIntoTheClipboardAndTheHistory) {
    const testing::RootPattern pattern(45);
    ASSERT_NO_FATAL_FAILURE(prepareUnpaddedCopies(pattern));
    const QRect selected(124, 78, 300, 200);
    const auto imageRecords = [&] {
        return query(home.database(), "SELECT id FROM clipboard_records WHERE kind = 'image'").size();
    };

    // How the selection is taken: Return, a double click into it, or the copy key.
    enum class Finish { returnKey, doubleClick, copyKey };
    struct Case {
        const char* scale;
        Finish finish;
    };
    std::size_t launches = 1;
    for (const Case& c : {Case{"1", Finish::returnKey}, Case{"1", Finish::doubleClick}, Case{"2", Finish::returnKey},
                          Case{"1", Finish::copyKey}}) {
        SCOPED_TRACE(std::string("scale ") + c.scale + ", finish " + std::to_string(static_cast<int>(c.finish)));
        QProcessEnvironment environment = home.environment();
        environment.insert("QT_SCALE_FACTOR", c.scale);
        auto program = launch(environment);
        ASSERT_TRUE(waitForLaunchLines(launches++));
        // Something else on the clipboard first, so that only a new copy passes.
        ASSERT_EQ(QProcess::execute("sh", {"-c", "printf other | xclip -selection clipboard"}), 0);
        ASSERT_TRUE(processEventsUntil([] { return clipboardPNG().isNull(); }));

        ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "700", "600", "key", "alt+s"}), 0);
        ASSERT_TRUE(processEventsUntil([] { return !visibleOverlays().isEmpty(); })) << program->standardError();
        const QString overlay = visibleOverlays().front();
        ASSERT_TRUE(processEventsUntil([&] { return commandOutput("xdotool", {"getactivewindow"}) == overlay; }));
        // Root pixels; at scale 2 the selection is half as many points.
        ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "124", "78", "mousedown", "1", "mousemove", "274", "178",
                                                "mousemove", "424", "278", "mouseup", "1"}),
                  0);
        if (c.finish == Finish::doubleClick) {
            ASSERT_EQ(QProcess::execute("xdotool",
                                        {"mousemove", "200", "120", "click", "--repeat", "2", "--delay", "80", "1"}),
                      0);
        } else {
            ASSERT_EQ(QProcess::execute("xdotool", {"key", c.finish == Finish::copyKey ? "ctrl+c" : "Return"}), 0);
        }
        ASSERT_TRUE(processEventsUntil([] { return visibleOverlays().isEmpty(); })) << program->standardError();
        QImage copied;
        ASSERT_TRUE(processEventsUntil([&] {
            copied = clipboardPNG();
            return !copied.isNull();
        }));
        EXPECT_TRUE(pattern.shownIn(copied, selected));
        const QDir renders(
            QFileInfo(QStringLiteral(TAVRILUNE_TEST_OUTPUT)).dir().filePath(QStringLiteral("test-renders")));
        QDir().mkpath(renders.path());
        EXPECT_TRUE(copied.save(renders.filePath(QStringLiteral("capture-copy-scale%1.png").arg(c.scale))));
        // The same picture each time: one record.
        EXPECT_TRUE(processEventsUntil([&] { return imageRecords() == 1; })) << imageRecords();
        endWithSignal(*program);
    }
}

// The windows the window manager stacks, bottom first, in xdotool's decimal form.
QStringList stackedWindows() {
    const QString output = commandOutput("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    QStringList windows;
    for (const QString& item : output.section('#', 1).split(',', Qt::SkipEmptyParts)) {
        windows.append(QString::number(item.trimmed().toUInt(nullptr, 16)));
    }
    return windows;
}

// Whether `lower` is stacked below every one of `upper`, and those in their order.
bool stackedBelow(const QString& lower, const QStringList& upper) {
    const QStringList stacked = stackedWindows();
    qsizetype previous = stacked.indexOf(lower);
    if (previous < 0) {
        return false;
    }
    for (const QString& window : upper) {
        const qsizetype index = stacked.indexOf(window);
        if (index <= previous) {
            return false;
        }
        previous = index;
    }
    return true;
}

TEST_F(ProgramTest, PinnedImagesStayAboveTheScreenshotOverlayAndKeepTheirOrderAfterIt) {
    {
        auto first = launch();
        ASSERT_TRUE(waitForLaunchLines());
        endWithSignal(*first);
    }
    // The first pin quick action, on Ctrl+Shift+1 (command+shift and the 1 key's code).
    ASSERT_TRUE(writeSettingsField("quickActions[10].hotKey", R"({"keyCode":18,"modifierFlags":1179648})", true));
    ASSERT_EQ(query(home.database(), "SELECT json_extract(CAST(payload AS TEXT), '$.quickActions[10].action') "
                                     "FROM settings WHERE id = 1")
                  .front()
                  .front(),
              "pin");
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines(1));

    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(QColor(0x22, 0x88, 0x44));
    const fs::path png = folder.path() / "picture.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(png.string()), "PNG"));
    auto owner = startClipboardPeer({"--png", QString::fromStdString(png.string())});
    ASSERT_TRUE(processEventsUntil(
        [&] { return !query(home.database(), "SELECT id FROM clipboard_records WHERE kind = 'image'").empty(); }));

    const auto visiblePins = [] {
        const QString found = commandOutput("xdotool", {"search", "--onlyvisible", "--name", "^Tavrilune 贴图$"});
        return found.isEmpty() ? QStringList() : found.split('\n');
    };
    for (const int x : {400, 700}) {
        ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(x), "400", "keydown", "ctrl+shift+1"}), 0);
        const bool pinned = processEventsUntil([&] { return visiblePins().size() == (x == 400 ? 1 : 2); });
        ASSERT_EQ(QProcess::execute("xdotool", {"keyup", "1", "keyup", "shift", "keyup", "ctrl"}), 0);
        ASSERT_TRUE(pinned) << pasteLines(home.logLines());
    }
    QStringList pins = visiblePins();
    std::sort(pins.begin(), pins.end(), [](const QString& a, const QString& b) {
        return stackedWindows().indexOf(a) < stackedWindows().indexOf(b);
    });

    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "1000", "800", "key", "alt+s"}), 0);
    ASSERT_TRUE(processEventsUntil([] { return !visibleOverlays().isEmpty(); })) << program->standardError();
    const QString overlay = visibleOverlays().front();
    ASSERT_TRUE(processEventsUntil([&] { return commandOutput("xdotool", {"getactivewindow"}) == overlay; }));
    EXPECT_TRUE(processEventsUntil([&] { return stackedBelow(overlay, pins); }))
        << stackedWindows().join(' ').toStdString() << " overlay " << overlay.toStdString() << " pins "
        << pins.join(' ').toStdString();

    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
    ASSERT_TRUE(processEventsUntil([] { return visibleOverlays().isEmpty(); }));
    std::unique_ptr<testing::PeerProcess> field = startClipboardPeer({"--field"});
    const QString fieldProcess = QString::number(field->processId());
    ASSERT_TRUE(processEventsUntil([&] {
        return commandOutput("xdotool", {"getactivewindow", "getwindowpid"}) == fieldProcess;
    }));
    const QString fieldWindow = commandOutput("xdotool", {"getactivewindow"});
    EXPECT_TRUE(processEventsUntil([&] { return stackedBelow(fieldWindow, pins); }))
        << stackedWindows().join(' ').toStdString();
    EXPECT_EQ(visiblePins().size(), 2);

    endWithSignal(*program);
}

} // namespace
} // namespace tavrilune

namespace tavrilune {
namespace {

class TodoDrawerTest : public ProgramTest {
protected:
    void openDrawer() { holdHotKeyUntilActive("alt", "t", QStringLiteral("待办")); }

    // Opens the drawer; its frame once it stands against the right edge of the screen and
    // its content has slid in all the way to the drawer's left end, none if it never does.
    std::optional<WindowGeometry> openSettledDrawer() {
        const QImage before = rootImage();
        openDrawer();
        const QString window = commandOutput("xdotool", {"getactivewindow"});
        std::optional<WindowGeometry> drawer;
        const bool placed = processEventsUntil([&] {
            drawer = windowGeometry(window);
            return drawer && drawer->x + drawer->width == QGuiApplication::primaryScreen()->geometry().width();
        });
        if (!placed || !processEventsUntil([&] { return slidIn(QRect(drawer->x, drawer->y, 2, 56), before); })) {
            return std::nullopt;
        }
        return drawer;
    }

    std::vector<std::string> todoTitles() {
        std::vector<std::string> titles;
        for (const auto& row : query(home.database(), "SELECT title FROM todos")) {
            titles.push_back(row.front().value_or(""));
        }
        return titles;
    }
};

TEST_F(TodoDrawerTest, TheTodoKeyOpensTheDrawerWhereATypedTodoIsCreatedAndStillListedAfterARestart) {
    {
        auto program = launch();
        ASSERT_TRUE(waitForLaunchLines());
        openDrawer();
        ASSERT_EQ(QProcess::execute("xdotool", {"key", "ctrl+n"}), 0);
        ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", "buy milk"}), 0);
        ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
        EXPECT_TRUE(processEventsUntil([&] { return todoTitles() == std::vector<std::string>{"buy milk"}; }))
            << ::testing::PrintToString(todoTitles());
        endWithSignal(*program);
    }

    // Listed again: the arrow selects it. A new todo typed meanwhile takes the space bar
    // into its title rather than ticking the selection; then the arrow moves down to the
    // old todo and Delete, which acts only on a listed todo, removes it.
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines(1));
    ASSERT_EQ(todoTitles(), std::vector<std::string>{"buy milk"});
    openDrawer();
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Down", "ctrl+n"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", "x y"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return todoTitles().size() == 2; }));
    EXPECT_EQ(query(home.database(), "SELECT is_completed FROM todos WHERE title = 'buy milk'").front().front(), "0");
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Down", "BackSpace"}), 0);
    EXPECT_TRUE(processEventsUntil([&] { return todoTitles() == std::vector<std::string>{"x y"}; }))
        << ::testing::PrintToString(todoTitles());
    endWithSignal(*program);
}

TEST_F(TodoDrawerTest, ACopiedQRCodeScansBackWithoutBecomingARecordAndSavingACopyKeepsTheDrawer) {
    {
        auto program = launch();
        ASSERT_TRUE(waitForLaunchLines());
        endWithSignal(*program);
    }
    // Stored as the program stores a code it makes: the picture in the QR folder, the row
    // in the database.
    const std::string content = "端到端 QR https://example.com/qr";
    {
        PosixFileSystem files;
        SystemClock clock;
        RandomUuidSource uuids;
        const QRCodeRecord code = QRCodeFileStore::create(content, std::nullopt, home.supportFolder() / "QRCodes",
                                                          uuids.next(), clock.now(), files);
        SQLiteDatabaseStore store(home.database(), home.supportFolder() / "Images", home.supportFolder() / "QRCodes",
                                  files, clock, uuids);
        store.open();
        store.saveQRCode(code);
    }
    fs::create_directories(home.home / "Downloads");
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines(1));
    const std::optional<WindowGeometry> drawer = openSettledDrawer();
    ASSERT_TRUE(drawer) << "the drawer's content never came all the way in";
    // Where the "二维码" tab and the first card's copy button lie in a drawer 560 wide,
    // as the offscreen renders show them. The card is there once its picture stands on
    // white.
    ASSERT_EQ(drawer->width, 560);
    clickAt(drawer->x + 228, drawer->y + 28);
    QImage shown;
    EXPECT_TRUE(processEventsUntil([&] {
        shown = rootImage();
        return shown.pixelColor(drawer->x + 60, drawer->y + 90) == QColor(Qt::white);
    })) << "the QR tab never showed the picture";
    const QDir renders(QFileInfo(QStringLiteral(TAVRILUNE_TEST_OUTPUT)).dir().filePath(QStringLiteral("test-renders")));
    QDir().mkpath(renders.path());
    shown.copy(drawer->x, drawer->y, drawer->width, 720)
        .save(renders.filePath(QStringLiteral("todo-drawer-qr-tab.png")));
    clickAt(drawer->x + 43, drawer->y + 345);

    QByteArray png;
    EXPECT_TRUE(processEventsUntil([&] {
        png = testing::clipboardPNGBytes();
        return png.startsWith("\x89PNG");
    })) << "the clipboard never held the picture";
    const auto image = testing::decodePng(std::vector<std::uint8_t>(png.begin(), png.end()));
    ASSERT_TRUE(image.has_value());
    const auto scanned = testing::scanQRCode(*image);
    ASSERT_TRUE(scanned.has_value());
    EXPECT_EQ(scanned->bytes, content);

    // Copied under the ignore policy: the poll does not take the picture as a new copy.
    const auto records = [&] { return query(home.database(), "SELECT id FROM clipboard_records").size(); };
    EXPECT_FALSE(processEventsUntil([&] { return records() > 0; }, 1000)) << "the copy became a history record";

    // Saving a copy: the dialog opens over the drawer in Downloads, and a press inside it
    // leaves the drawer where it is.
    clickAt(drawer->x + 77, drawer->y + 345);
    QString dialog;
    ASSERT_TRUE(processEventsUntil([&] {
        dialog = visibleWindowNamed("另存为 PNG");
        return !dialog.isEmpty();
    })) << "no save dialog";
    const auto dialogFrame = windowGeometry(dialog);
    ASSERT_TRUE(dialogFrame.has_value());
    clickAt(dialogFrame->x + 20, dialogFrame->y + 12);
    EXPECT_FALSE(processEventsUntil([&] { return visibleWindowNamed("待办").isEmpty(); }, 500))
        << "a press in the dialog hid the drawer";
    ASSERT_EQ(QProcess::execute("xdotool", {"windowactivate", "--sync", dialog}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "ctrl+a"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", "qr-copy"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    const fs::path exported = home.home / "Downloads" / "qr-copy.png";
    EXPECT_TRUE(processEventsUntil([&] { return fs::exists(exported); })) << "nothing was saved";
    const auto codes = query(home.database(), "SELECT image_path FROM qr_codes");
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(
        testing::readBytes(exported),
        testing::readBytes(home.supportFolder() / "QRCodes" / fs::path(codes.front().front().value_or("")).filename()));
    // A file saved where the user chose follows the umask the program took from this test.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(static_cast<mode_t>(fs::status(exported).permissions() & fs::perms::all), 0666 & ~mask);
    EXPECT_FALSE(visibleWindowNamed("待办").isEmpty());
    endWithSignal(*program);
}

TEST_F(TodoDrawerTest, EditingADatedTodoFromTheKeyboardChangesItsTitleAndKeepsItsDueDateAndEveryOtherField) {
    {
        auto program = launch();
        ASSERT_TRUE(waitForLaunchLines());
        endWithSignal(*program);
    }
    {
        PosixFileSystem files;
        SystemClock clock;
        RandomUuidSource uuids;
        const Date now = clock.now();
        const TodoItem dated{uuids.next(),       "交周报",
                             "附上本周图表",     false,
                             "工作 / 周报",      "https://example.com/report",
                             TodoPriority::high, now.addingSeconds(3 * 86'400),
                             std::nullopt,       now};
        SQLiteDatabaseStore store(home.database(), home.supportFolder() / "Images", home.supportFolder() / "QRCodes",
                                  files, clock, uuids);
        store.open();
        store.saveTodo(dated);
    }
    const std::string everyField =
        "SELECT detail, is_completed, category_path, external_link, priority, due_date, created_at FROM todos";
    const auto before = query(home.database(), everyField);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_TRUE(before.front()[5].has_value()) << "the todo is stored with its due date";

    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines(1));
    const std::optional<WindowGeometry> drawer = openSettledDrawer();
    ASSERT_TRUE(drawer) << "the drawer's content never came all the way in";
    // Down selects the one todo and Return opens its editor in the middle of the drawer,
    // the title field taking the keyboard; Return there saves.
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Down"}), 0);
    const QImage beforeEditor = rootImage();
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    const QRect middle(drawer->x + drawer->width / 2 - 150, drawer->y + drawer->height / 2 - 100, 300, 200);
    ASSERT_TRUE(drawnAnew(middle, beforeEditor)) << "the editor never opened";
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "End"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", " v2"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    EXPECT_TRUE(processEventsUntil([&] {
        const auto titles = query(home.database(), "SELECT title FROM todos");
        return titles.size() == 1 && titles.front().front() == "交周报 v2";
    })) << "the edit was never stored";
    EXPECT_EQ(query(home.database(), everyField), before);
    endWithSignal(*program);
}

} // namespace
} // namespace tavrilune

namespace tavrilune {
namespace {

class HistoryDrawerTest : public ProgramTest {
protected:
    void openDrawer() { holdHotKeyUntilActive("alt", "v", QStringLiteral("复制历史")); }

    // Copies `text` from another client and waits until it is a record.
    void copy(const QString& text) {
        owners.push_back(startClipboardPeer({"--text", text}));
        const std::string recordQuery = "SELECT id FROM clipboard_records WHERE text = '" + text.toStdString() + "'";
        ASSERT_TRUE(processEventsUntil([&] { return !query(home.database(), recordQuery).empty(); }))
            << "\"" << text.toStdString() << "\" never became a record";
    }

    // Starts a text field of another client and waits until it is in front.
    static std::unique_ptr<testing::PeerProcess> startFieldInFront() {
        std::unique_ptr<testing::PeerProcess> field = startClipboardPeer({"--field"});
        const QString fieldProcess = QString::number(field->processId());
        EXPECT_TRUE(processEventsUntil([&] {
            return commandOutput("xdotool", {"getactivewindow", "getwindowpid"}) == fieldProcess;
        }));
        return field;
    }

    // The drawer in front, once it has slid in against the bottom edge of the screen.
    static std::optional<WindowGeometry> settledDrawer(const QString& window) {
        std::optional<WindowGeometry> drawer;
        processEventsUntil([&] {
            drawer = windowGeometry(window);
            return drawer && drawer->y + drawer->height == QGuiApplication::primaryScreen()->geometry().height();
        });
        return drawer && drawer->y + drawer->height == QGuiApplication::primaryScreen()->geometry().height()
                   ? drawer
                   : std::nullopt;
    }

    std::vector<std::unique_ptr<testing::PeerProcess>> owners;
};

TEST_F(HistoryDrawerTest, TheHistoryKeyOpensTheDrawerWhereASearchThenReturnOrADoubleClickPastesACard) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    // Past the start-up work that follows the launch (the history panel's prewarm, then
    // the tray's placement a second later).
    ASSERT_TRUE(processEventsUntil([&] {
        const auto lines = home.logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("launch statusItem placement:"); });
    })) << "the start-up work never ended";
    copy("alpha shared one");
    copy("beta shared two");
    copy("gamma other three");
    owners.clear();

    std::unique_ptr<testing::PeerProcess> field = startFieldInFront();
    const QString fieldProcess = QString::number(field->processId());

    openDrawer();
    // Once it has slid in along the bottom edge, as wide as the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QString drawerWindow = commandOutput("xdotool", {"getactivewindow"});
    const std::optional<WindowGeometry> drawer = settledDrawer(drawerWindow);
    ASSERT_TRUE(drawer.has_value());
    EXPECT_EQ(drawer->height, 245);
    EXPECT_EQ(drawer->x, 0);
    EXPECT_EQ(drawer->width, screen.width());

    // The three cards in a row, newest first; the place of a fourth shows the rail.
    const int cardY = drawer->y + 45 + 100;
    const auto cardCentre = [&](int index) { return drawer->x + 20 + index * (176 + 12) + 88; };
    QImage shown;
    ASSERT_TRUE(processEventsUntil([&] {
        shown = rootImage();
        return colourDistance(shown.pixelColor(cardCentre(2), cardY), shown.pixelColor(cardCentre(4), cardY)) > 12;
    })) << "no third card";
    const QDir renders(QFileInfo(QStringLiteral(TAVRILUNE_TEST_OUTPUT)).dir().filePath(QStringLiteral("test-renders")));
    QDir().mkpath(renders.path());
    shown.copy(drawer->x, drawer->y, drawer->width, drawer->height)
        .save(renders.filePath(QStringLiteral("history-drawer.png")));

    // A word typed into the search field leaves one card, selected: the second place
    // shows the rail.
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", "alpha"}), 0);
    ASSERT_TRUE(processEventsUntil([&] {
        const QImage now = rootImage();
        return colourDistance(now.pixelColor(cardCentre(1), cardY), now.pixelColor(cardCentre(4), cardY)) <= 12;
    })) << "the search never narrowed the rail";
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    EXPECT_TRUE(field->waitForLine("text:alpha shared one"))
        << "the field shows \"" << field->lines().join('\n').toStdString() << "\"; the program logged:\n"
        << pasteLines(home.logLines());
    EXPECT_TRUE(processEventsUntil([&] {
        const auto lines = home.logLines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("panel hide title=复制历史 reason=paste");
        });
    })) << "no hide for the paste in the log";

    // Shown again, the search is gone and the pasted record, used last, comes first; a
    // double click on the third card pastes that card, not the selected one.
    ASSERT_TRUE(processEventsUntil([&] {
        return commandOutput("xdotool", {"getactivewindow", "getwindowpid"}) == fieldProcess;
    }));
    const QImage beforeDrawer = rootImage();
    openDrawer();
    ASSERT_TRUE(processEventsUntil([&] {
        const auto now = windowGeometry(drawerWindow);
        const QImage image = rootImage();
        return now && now->y + now->height == screen.height() &&
               slidIn(QRect(drawer->x, drawer->y, drawer->width, 2), beforeDrawer) &&
               colourDistance(image.pixelColor(cardCentre(2), cardY), image.pixelColor(cardCentre(4), cardY)) > 12;
    })) << "the drawer did not come back with every card";
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(cardCentre(2)), QString::number(cardY),
                                            "click", "--repeat", "2", "--delay", "80", "1"}),
              0);
    EXPECT_TRUE(field->waitForLine("text:alpha shared onebeta shared two"))
        << "the field shows \"" << field->lines().join('\n').toStdString() << "\"; the program logged:\n"
        << ::testing::PrintToString(home.logLines());

    endWithSignal(*program);
}

// The history as a clothesline strip over a window of another program that counts what
// reaches it.
class ClotheslineStripTest : public HistoryDrawerTest {
protected:
    // Written through the store before the first launch, as a changed setting would be.
    void storeClotheslineStyle() {
        fs::create_directories(home.supportFolder());
        fs::permissions(home.supportFolder(), fs::perms::owner_all);
        PosixFileSystem files;
        SystemClock clock;
        RandomUuidSource uuids;
        SQLiteDatabaseStore store(home.database(), home.supportFolder() / "Images", home.supportFolder() / "QRCodes",
                                  files, clock, uuids);
        store.open();
        AppSettings settings = store.loadSettings();
        settings.historyPanelStyle = HistoryPanelStyle::clothesline;
        store.saveSettings(settings);
    }

    // The counter's window beneath everything, and the strip shown over it.
    void showStripOverCounter() {
        storeClotheslineStyle();
        counter = startClipboardPeer({"--counter"});
        ASSERT_TRUE(processEventsUntil([] { return !visibleWindowNamed("clipboard_peer counter").isEmpty(); }));
        program = launch();
        ASSERT_TRUE(waitForLaunchLines());
        ASSERT_EQ(storedSettings(home.database())->historyPanelStyle, HistoryPanelStyle::clothesline);
        openDrawer();
        stripWindow = commandOutput("xdotool", {"getactivewindow"});
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        ASSERT_TRUE(processEventsUntil([&] {
            strip = windowGeometry(stripWindow);
            return strip && strip->y + strip->height == screen.height();
        }));
        counterColour = rootImage().pixelColor(100, 100);
        ASSERT_TRUE(processEventsUntil([&] {
            return rootImage().pixelColor(inStrip(strip->width / 2, 26)) != counterColour;
        })) << "the capsule never showed";
    }

    QPoint inStrip(int x, int y) const { return QPoint(strip->x + x, strip->y + y); }
    static QString line(const char* kind, QPoint point) {
        return QString::fromLatin1(kind) + ":" + QString::number(point.x()) + "," + QString::number(point.y());
    }
    bool stripShown() { return !visibleWindowNamed("复制历史").isEmpty(); }

    std::unique_ptr<testing::PeerProcess> counter;
    std::unique_ptr<RunningProgram> program;
    QString stripWindow;
    std::optional<WindowGeometry> strip;
    QColor counterColour;
};

TEST_F(ClotheslineStripTest, ClicksAndWheelTurnsBesideTheCapsuleAndBelowTheRailReachTheWindowBeneath) {
    showStripOverCounter();
    ASSERT_TRUE(strip);
    // Without a compositor only the capsule, the rail and the banner show: the counter
    // shows in the gaps.
    const QImage shown = rootImage();
    const QDir renders(QFileInfo(QStringLiteral(TAVRILUNE_TEST_OUTPUT)).dir().filePath(QStringLiteral("test-renders")));
    QDir().mkpath(renders.path());
    shown.copy(strip->x, strip->y, strip->width, strip->height).save(renders.filePath("clothesline-strip.png"));
    EXPECT_EQ(shown.pixelColor(inStrip(100, 20)), counterColour) << "beside the capsule";
    EXPECT_EQ(shown.pixelColor(inStrip(100, 300)), counterColour) << "below the rail";
    EXPECT_NE(shown.pixelColor(inStrip(strip->width / 2, 26)), counterColour) << "the capsule";

    const QPoint beside = inStrip(100, 20);
    clickAt(beside.x(), beside.y());
    EXPECT_TRUE(counter->waitForLine(line("press", beside)));
    const QPoint below = inStrip(100, 300);
    clickAt(below.x(), below.y());
    EXPECT_TRUE(counter->waitForLine(line("press", below)));
    EXPECT_TRUE(stripShown()) << "a click through the strip does not hide it";

    ASSERT_EQ(QProcess::execute("xdotool",
                                {"mousemove", QString::number(beside.x()), QString::number(beside.y()), "click", "5"}),
              0);
    EXPECT_TRUE(counter->waitForLine(line("wheel", beside)));

    // On the capsule and on the rail nothing reaches the counter.
    const int pressesBefore = static_cast<int>(counter->lines().size());
    const QPoint onCapsule = inStrip(strip->width / 2, 26);
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(onCapsule.x()), QString::number(onCapsule.y()),
                                            "click", "5"}),
              0);
    const QPoint onRail = inStrip(100, 46 + 100);
    clickAt(onRail.x(), onRail.y());
    EXPECT_FALSE(processEventsUntil([&] { return static_cast<int>(counter->lines().size()) > pressesBefore; }, 800))
        << counter->lines().join('\n').toStdString();
    EXPECT_TRUE(stripShown());
    endWithSignal(*program);
}

TEST_F(ClotheslineStripTest, AClickOnTheSearchFieldOfTheExpandedCapsuleGivesItTheKeyboard) {
    showStripOverCounter();
    ASSERT_TRUE(strip);
    // The pointer on the capsule expands it; the search field then stands after the
    // return-to-latest button, near the capsule's left end.
    const QPoint onCapsule = inStrip(strip->width / 2, 26);
    ASSERT_EQ(
        QProcess::execute("xdotool", {"mousemove", QString::number(onCapsule.x()), QString::number(onCapsule.y())}), 0);
    // Its width animates: the field is clicked once the capsule's end has stayed put for
    // longer than a few frames.
    int left = 0;
    QElapsedTimer unchanged;
    ASSERT_TRUE(processEventsUntil([&] {
        const QImage now = rootImage();
        const int previous = left;
        for (left = 0; left < strip->width / 2 && now.pixelColor(inStrip(left, 26)) == counterColour; ++left) {
        }
        if (left != previous || !unchanged.isValid()) {
            unchanged.start();
        }
        return left < strip->width / 2 - 400 && unchanged.elapsed() > 150;
    })) << "the capsule did not expand";
    const QPoint field = inStrip(left + 14 + 28 + 12 + 60, 26);
    const QRect fieldArea(field.x() - 40, field.y() - 10, 140, 20);
    clickAt(field.x(), field.y());
    const QImage before = rootImage().copy(fieldArea);
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", "abc"}), 0);
    EXPECT_TRUE(processEventsUntil([&] { return rootImage().copy(fieldArea) != before; }))
        << "the typing never showed in the field";
    EXPECT_FALSE(counter->hasLine(line("press", field)));
    EXPECT_TRUE(stripShown());
    endWithSignal(*program);
}

TEST_F(HistoryDrawerTest, AFolderMadeInTheDrawerOpensAsAPopoverWhoseReturnPastesItsRecord) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    copy("folder member one");
    owners.clear();

    std::unique_ptr<testing::PeerProcess> field = startClipboardPeer({"--field"});
    const QString fieldProcess = QString::number(field->processId());
    ASSERT_TRUE(processEventsUntil([&] {
        return commandOutput("xdotool", {"getactivewindow", "getwindowpid"}) == fieldProcess;
    }));
    openDrawer();
    const std::optional<WindowGeometry> drawer = settledDrawer(commandOutput("xdotool", {"getactivewindow"}));
    ASSERT_TRUE(drawer.has_value());
    const int cardY = drawer->y + 45 + 100;
    const QPoint firstCard(drawer->x + 20 + 88, cardY);
    const QPoint railEnd(drawer->x + drawer->width - 190, cardY);
    QColor rail;
    ASSERT_TRUE(processEventsUntil([&] {
        const QImage now = rootImage();
        rail = now.pixelColor(railEnd);
        return colourDistance(now.pixelColor(firstCard), rail) > 12;
    })) << "the record never showed";

    // Ctrl+G files the selected record into a new folder: the editor slides in at the
    // drawer's right end with the name field holding the keyboard, and Return saves it.
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "ctrl+g"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return rootImage().pixelColor(railEnd) != rail; })) << "no folder editor";
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return !query(home.database(), "SELECT id FROM clipboard_groups").empty(); }))
        << "no folder was made";
    // The folder is stored before the editor has slid away and given the keyboard back;
    // a person waits for it to go.
    ASSERT_TRUE(processEventsUntil([&] { return colourDistance(rootImage().pixelColor(railEnd), rail) <= 12; }))
        << "the folder editor stayed";

    // The favourites list the folder first, as a tile in the record's place; Return on
    // it opens its popover, which takes the keyboard, and Return there pastes the
    // folder's record.
    const QRect firstCardArea(firstCard.x() - 88, cardY - 60, 176, 120);
    const QImage recordCard = rootImage().copy(firstCardArea);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Tab"}), 0);
    ASSERT_TRUE(processEventsUntil([&] {
        const QImage now = rootImage();
        return now.copy(firstCardArea) != recordCard && colourDistance(now.pixelColor(firstCard), rail) > 12;
    })) << "the favourites never listed the folder";
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Left", "Return"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return !visibleWindowNamed("收藏夹").isEmpty(); })) << "no folder popover";
    ASSERT_TRUE(processEventsUntil([&] {
        return commandOutput("xdotool", {"getactivewindow"}) == visibleWindowNamed("收藏夹");
    })) << "the popover does not hold the keyboard";
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    EXPECT_TRUE(field->waitForLine("text:folder member one"))
        << "the field shows \"" << field->lines().join('\n').toStdString() << "\"; the program logged:\n"
        << pasteLines(home.logLines());
    EXPECT_TRUE(processEventsUntil([&] { return visibleWindowNamed("收藏夹").isEmpty(); }));

    endWithSignal(*program);
}

} // namespace
} // namespace tavrilune

namespace tavrilune {
namespace {

class CollagePanelTest : public ProgramTest {
protected:
    // Alt+P as a person presses it; the collage window once it has the keyboard and the
    // server says it is viewable (the two come in separate events), else nothing.
    static QString pressCollageKey() {
        if (QProcess::execute("xdotool", {"key", "alt+p"}) != 0) {
            return {};
        }
        QString window;
        const bool shown = processEventsUntil([&] {
            window = commandOutput("xdotool", {"getactivewindow"});
            return commandOutput("xdotool", {"getwindowname", window}) == QStringLiteral("拼图") &&
                   visibleWindowNamed("拼图") == window;
        });
        return shown ? window : QString();
    }

    static QImage header(const QString& window) {
        return QGuiApplication::primaryScreen()->grabWindow(window.toULongLong(), 0, 0, -1, 52).toImage();
    }

    // The window's header band as the screen shows it once it has stood still for longer
    // than any of the panel's fades and moves; two looks that merely agree may both fall
    // between the frames of a fade on a busy machine.
    static QImage settledHeader(const QString& window) {
        QImage last;
        QElapsedTimer unchanged;
        processEventsUntil([&] {
            const QImage now = header(window);
            if (last.isNull() || now != last) {
                last = now;
                unchanged.start();
                return false;
            }
            return unchanged.elapsed() >= 1000;
        });
        return last;
    }

    std::string storedTemplateID() {
        const auto rows = query(home.database(),
                                "SELECT json_extract(CAST(payload AS TEXT), '$.lastCollageTemplateID') FROM settings");
        return rows.empty() ? "" : rows.front().front().value_or("");
    }
};

TEST_F(CollagePanelTest, TheCollageKeyShowsThePanelEscapeHidesItAndItComesBackAsItWas) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    const QString window = pressCollageKey();
    ASSERT_FALSE(window.isEmpty()) << "the collage window never took the keyboard";

    // The canvas ratio picker's last segment, 16:9, lies about 340 points from the left
    // of the header (title, then five segments 58 apart).
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "--window", window, "340", "26", "click", "1"}), 0);
    EXPECT_TRUE(processEventsUntil([&] { return storedTemplateID() == "16x9-4"; })) << storedTemplateID();
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "0", "0"}), 0);
    const QImage shown = settledHeader(window);
    ASSERT_FALSE(shown.isNull()) << "the header could not be read from the screen";

    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
    EXPECT_TRUE(processEventsUntil([] { return visibleWindowNamed("拼图").isEmpty(); })) << "Escape hides the panel";

    ASSERT_EQ(pressCollageKey(), window) << "the same window shows again";
    EXPECT_TRUE(processEventsUntil([&] { return header(window) == shown; }))
        << "the header shows the same template and size again";
    EXPECT_EQ(storedTemplateID(), "16x9-4");
    endWithSignal(*program);
}

} // namespace
} // namespace tavrilune

namespace tavrilune {
namespace {

// The windows mapped now whose name is exactly `title`.
QStringList visibleWindowsNamed(const QString& title) {
    const QString found = commandOutput("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
    return found.isEmpty() ? QStringList() : found.split('\n');
}

// The region the capture tests select: 301 × 201 root pixels at (400, 300).
constexpr QRect kSelection{400, 300, 301, 201};

// Whether the overlay's toolbar shows under `selection`, where its buttons stand: most of
// that patch shows neither `screen`, the screen before the capture, nor that dimmed to half.
bool toolbarShownUnder(const QRect& selection, const QImage& screen) {
    const QRect patch(selection.center().x() - 60, selection.bottom() + 40, 120, 50);
    const QImage now = rootImage();
    int differing = 0;
    for (int y = patch.top(); y <= patch.bottom(); ++y) {
        for (int x = patch.left(); x <= patch.right(); ++x) {
            const QColor was = screen.pixelColor(x, y);
            const QColor shown = now.pixelColor(x, y);
            if (colourDistance(shown, was) > 24 &&
                colourDistance(shown, QColor(was.red() / 2, was.green() / 2, was.blue() / 2)) > 24) {
                ++differing;
            }
        }
    }
    return differing * 2 > patch.width() * patch.height();
}

// A capture, then a drag over the region; true once the selection is made and the
// toolbar under it takes keys and clicks.
bool selectRegion() {
    const QImage screen = rootImage();
    if (!startCapture()) {
        return false;
    }
    const QString right = QString::number(kSelection.right() + 1);
    const QString bottom = QString::number(kSelection.bottom() + 1);
    return QProcess::execute("xdotool", {"mousemove", QString::number(kSelection.x()), QString::number(kSelection.y()),
                                         "mousedown", "1", "mousemove", "550", "400", "mousemove", right, bottom,
                                         "mouseup", "1"}) == 0 &&
           processEventsUntil([&] { return toolbarShownUnder(kSelection, screen); });
}

// Captures, pins and recordings of the region.
class CaptureFeatureTest : public ProgramTest {
protected:
    static constexpr QRect selection = kSelection;
};

// What the running program has mapped into memory and the names of its threads.
std::string memoryMaps(qint64 process) {
    return testing::readBytes(fs::path("/proc") / std::to_string(process) / "maps");
}
std::vector<std::string> threadNames(qint64 process) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path("/proc") / std::to_string(process) / "task")) {
        std::string name = testing::readBytes(entry.path() / "comm");
        while (!name.empty() && name.back() == '\n') {
            name.pop_back();
        }
        names.push_back(name);
    }
    return names;
}

TEST_F(CaptureFeatureTest, TheTextRecognitionEngineThePDFLibraryAndTheSoundServerAreReachedOnlyOnFirstUse) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    // Past what launch leaves for later, so that everything built at launch is built: the
    // history panel's prewarm places its still hidden window along the bottom edge, and the
    // tray's placement is logged a second after it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(processEventsUntil([&] {
        const auto frame =
            windowGeometry(commandOutput("xdotool", {"search", "--name", "^复制历史$"}).section('\n', 0, 0));
        return frame && frame->width == screen.width() && frame->y + frame->height == screen.height();
    })) << "the history panel was never prewarmed";
    ASSERT_TRUE(processEventsUntil([&] {
        const auto lines = home.logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("launch statusItem placement:"); });
    })) << "the tray's placement was never logged";
    // Modules of features that launching does not need, and the libraries behind them.
    const std::string launchMaps = memoryMaps(program->processId());
    for (const char* module : {"libtesseract", "tavrilune_pdf", "libpoppler"}) {
        EXPECT_THAT(launchMaps, ::testing::Not(HasSubstr(module)));
    }
    const auto engines = [&] { return testing::descendantProcesses(program->processId(), "tavrilune_tess"); };
    EXPECT_THAT(engines(), ::testing::IsEmpty());
    // The sound server's loop thread.
    EXPECT_THAT(threadNames(program->processId()), ::testing::Not(::testing::Contains("threaded-ml")));

    // A capture starts the engine as it opens, ready for the first selection's text;
    // closed without reading text, it leaves nothing of the engine behind.
    ASSERT_TRUE(startCapture());
    EXPECT_TRUE(processEventsUntil([&] { return engines().size() == 1; })) << "the engine never started";
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
    EXPECT_TRUE(processEventsUntil([&] { return engines().empty(); })) << "the engine outlived the capture";

    ASSERT_TRUE(startCapture(700, 600, QStringLiteral("alt+o")));
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "400", "300", "mousedown", "1", "mousemove", "550", "400",
                                            "mousemove", "701", "501", "mouseup", "1"}),
              0);
    EXPECT_TRUE(processEventsUntil([&] { return !engines().empty(); })) << "the engine never started";
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
    EXPECT_THAT(memoryMaps(program->processId()), ::testing::Not(HasSubstr("libtesseract")));
    endWithSignal(*program);
}

TEST_F(CaptureFeatureTest, ThePinKeyPinsTheSelectionWhereItWasAndEscapeOnThePinClosesIt) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    ASSERT_TRUE(selectRegion());
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "ctrl+p"}), 0);

    QStringList pins;
    ASSERT_TRUE(processEventsUntil([&] {
        pins = visibleWindowsNamed(QStringLiteral("Tavrilune 贴图"));
        return pins.size() == 1;
    })) << "no pinned window";
    EXPECT_TRUE(processEventsUntil([] { return visibleOverlays().isEmpty(); }));
    // The picture covers the selection; the window adds the same shadow margin all round.
    const auto frame = windowGeometry(pins.front());
    ASSERT_TRUE(frame.has_value());
    const int margin = selection.x() - frame->x;
    EXPECT_GE(margin, 0);
    EXPECT_LE(margin, 24);
    EXPECT_EQ(*frame, (WindowGeometry{selection.x() - margin, selection.y() - margin, selection.width() + 2 * margin,
                                      selection.height() + 2 * margin}));

    // Escape once the pin holds the keyboard: a window manager that looks at a click
    // before the window gets it lets a key pressed meanwhile go where the focus was.
    clickAt(frame->x + frame->width / 2, frame->y + frame->height / 2);
    ASSERT_TRUE(processEventsUntil([&] { return commandOutput("xdotool", {"getactivewindow"}) == pins.front(); }))
        << testing::shownWindows(*program);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
    EXPECT_TRUE(processEventsUntil([] { return visibleWindowsNamed(QStringLiteral("Tavrilune 贴图")).isEmpty(); }))
        << "Escape left the pin on screen";
    endWithSignal(*program);
}

// The screenshot key again while a region is still being chosen begins the capture anew
// on the screen as it is, never on a picture of the first overlay's dimming.
TEST_F(CaptureFeatureTest, TheScreenshotKeyTwiceThenACopyGivesTheUndimmedScreen) {
    const testing::RootPattern pattern(46);
    ASSERT_NO_FATAL_FAILURE(prepareUnpaddedCopies(pattern));
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines(1));
    const auto captures = [&] {
        const auto lines = home.logLines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.starts_with("screenshot capture began"); });
    };

    const QImage before = rootImage();
    ASSERT_TRUE(startCapture());
    // The first overlay shows the screen dimmed to half before the key comes again; the
    // overlay steps aside for a moment and comes back with the new picture. (That moment
    // is too short to be caught from outside reliably: the copy below is the evidence.)
    const QColor root = QColor(pattern.pixel(500, 500));
    const QColor half(root.red() / 2, root.green() / 2, root.blue() / 2);
    const auto shows = [&](const QColor& colour) {
        return processEventsUntil([&] { return colourDistance(rootImage().pixelColor(500, 500), colour) <= 6; });
    };
    ASSERT_TRUE(shows(half));
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "alt+s"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return captures() == 2; })) << program->standardError();
    ASSERT_TRUE(shows(half)) << "the new overlay never showed";
    ASSERT_TRUE(
        processEventsUntil([] { return commandOutput("xdotool", {"getactivewindow"}) == visibleOverlays().value(0); }));
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "400", "300", "mousedown", "1", "mousemove", "550", "400",
                                            "mousemove", "701", "501", "mouseup", "1"}),
              0);
    ASSERT_TRUE(processEventsUntil([&] { return toolbarShownUnder(kSelection, before); })) << "no selection";
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    ASSERT_TRUE(processEventsUntil([] { return visibleOverlays().isEmpty(); })) << program->standardError();
    QImage copied;
    ASSERT_TRUE(processEventsUntil([&] {
        copied = clipboardPNG();
        return !copied.isNull();
    }));
    const QDir renders(QFileInfo(QStringLiteral(TAVRILUNE_TEST_OUTPUT)).dir().filePath(QStringLiteral("test-renders")));
    QDir().mkpath(renders.path());
    EXPECT_TRUE(copied.save(renders.filePath(QStringLiteral("capture-copy-after-second-key.png"))));
    EXPECT_TRUE(pattern.shownIn(copied, kSelection));
    endWithSignal(*program);
}

// Closing the record popover, by Escape or by its "取消", gives the keyboard back to the
// overlay, not to the window beneath the frozen screen: Escape then ends the capture, and
// what is typed meanwhile reaches no other program.
TEST_F(CaptureFeatureTest, AfterTheRecordPopoverClosesTheCaptureKeepsTheKeyboard) {
    std::unique_ptr<testing::PeerProcess> field = startClipboardPeer({"--field"});
    ASSERT_TRUE(holdsKeyboard(*field));
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    const QString popoverTitle = QStringLiteral("Tavrilune 录制设置");
    QString typed;
    for (const bool cancelButton : {false, true}) {
        SCOPED_TRACE(cancelButton ? "取消" : "Escape");
        ASSERT_TRUE(selectRegion());
        // The record button, beside the long-capture button under this selection.
        clickAt(638, 556);
        ASSERT_TRUE(processEventsUntil([&] { return !visibleWindowNamed(popoverTitle).isEmpty(); }))
            << "no record popover";
        const auto popover = windowGeometry(visibleWindowNamed(popoverTitle));
        ASSERT_TRUE(popover.has_value());
        ASSERT_TRUE(processEventsUntil(
            [&] { return commandOutput("xdotool", {"getactivewindow"}) == visibleWindowNamed(popoverTitle); }));
        if (cancelButton) {
            // "取消" at the popover's bottom left.
            clickAt(popover->x + 30, popover->y + popover->height - 26);
        } else {
            ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
        }
        ASSERT_TRUE(processEventsUntil([&] { return visibleWindowNamed(popoverTitle).isEmpty(); }));
        ASSERT_EQ(QProcess::execute("xdotool", {"type", "q"}), 0);
        ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
        ASSERT_TRUE(processEventsUntil([] { return visibleOverlays().isEmpty(); })) << "Escape left the capture open";
        // Back in the field, the next key typed is the first it has ever had.
        ASSERT_TRUE(holdsKeyboard(*field));
        ASSERT_EQ(QProcess::execute("xdotool", {"type", "z"}), 0);
        typed += "z";
        EXPECT_TRUE(field->waitForLine("text:" + typed)) << field->lines().join('\n').toStdString();
    }
    endWithSignal(*program);
}

TEST_F(CaptureFeatureTest, AThreeSecondRecordingOfARegionEndsAsAnEvenSizedH264FileInTheMoviesFolder) {
    {
        auto first = launch();
        ASSERT_TRUE(waitForLaunchLines());
        endWithSignal(*first);
    }
    // Saved without asking, straight after the recording.
    ASSERT_TRUE(writeSettingsField("screenRecordSettings.askOutputPathEveryTime", "false", true));
    ASSERT_TRUE(writeSettingsField("screenRecordSettings.countdownEnabled", "false", true));
    ASSERT_TRUE(writeSettingsField("screenRecordSettings.durationSeconds", "3", true));
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines(1));
    const testing::RootPattern pattern(7);
    ASSERT_TRUE(pattern.paint(folder.path()));

    ASSERT_TRUE(selectRegion());
    // The toolbar's record button, as the screen shows it under this selection.
    const QImage underPopover = rootImage();
    clickAt(638, 556);
    QString popover;
    ASSERT_TRUE(processEventsUntil([&] {
        popover = visibleWindowNamed(QStringLiteral("Tavrilune 录制设置"));
        return !popover.isEmpty();
    })) << "no record settings";
    std::optional<WindowGeometry> popoverFrame;
    ASSERT_TRUE(processEventsUntil([&] {
        popoverFrame = windowGeometry(popover);
        return popoverFrame && popoverFrame->height > 100;
    }));
    // "开始录制" in the popover's lower right corner, once the popover has painted it.
    const QPoint start(popoverFrame->x + popoverFrame->width - 53, popoverFrame->y + popoverFrame->height - 26);
    ASSERT_TRUE(drawnAnew(QRect(start.x() - 40, start.y() - 12, 80, 24), underPopover))
        << "the popover never painted its start button";
    clickAt(start.x(), start.y());

    const fs::path movies = home.home / "Videos" / "Tavrilune";
    fs::path recording;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            if (!fs::is_directory(movies)) {
                return false;
            }
            for (const auto& entry : fs::directory_iterator(movies)) {
                if (entry.path().extension() == ".mp4") {
                    recording = entry.path();
                    return true;
                }
            }
            return false;
        },
        30000))
        << "no recording in " << movies << "; the program logged:\n"
        << ::testing::PrintToString(home.logLines());
    const auto streams = mediatest::probe(recording);
    ASSERT_EQ(streams.size(), 1u);
    const mediatest::ProbedStream& video = streams.front();
    EXPECT_EQ(video.codec, AV_CODEC_ID_H264);
    EXPECT_EQ(video.width, 300);
    EXPECT_EQ(video.height, 200);
    ASSERT_FALSE(video.packets.empty());
    double last = 0;
    for (const auto& packet : video.packets) {
        last = std::max(last, packet.ptsSeconds);
    }
    EXPECT_NEAR(last, 3.0, 0.5);
    EXPECT_TRUE(processEventsUntil([] { return visibleOverlays().isEmpty(); }));
    endWithSignal(*program);
}

TEST_F(CollagePanelTest, ThreeHistoryImagesInThreeColumnsExportAsAPNGOfTheChosenSize) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    for (const QColor& colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(colour);
        const fs::path png = folder.path() / (colour.name().mid(1).toStdString() + ".png");
        ASSERT_TRUE(picture.save(QString::fromStdString(png.string()), "PNG"));
        const std::size_t before =
            query(home.database(), "SELECT id FROM clipboard_records WHERE kind = 'image'").size();
        auto owner = startClipboardPeer({"--png", QString::fromStdString(png.string())});
        ASSERT_TRUE(processEventsUntil([&] {
            return query(home.database(), "SELECT id FROM clipboard_records WHERE kind = 'image'").size() > before;
        }));
    }
    fs::create_directories(home.home / "Downloads");

    const QString windowID = pressCollageKey();
    ASSERT_FALSE(windowID.isEmpty()) << "the collage window never took the keyboard";
    const auto window = windowGeometry(windowID);
    ASSERT_TRUE(window.has_value());
    const auto clickIn = [&](int x, int y) {
        ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "--window", windowID, QString::number(x),
                                                QString::number(y), "click", "1"}),
                  0);
    };
    const auto shows = [&](QPoint point, const QColor& colour) {
        return colourDistance(rootImage().pixelColor(window->x + point.x(), window->y + point.y()), colour) <= 30;
    };
    // Where the controls lie in the 1100 × 720 window, as the screen shows them: the
    // "三列" template, the three pictures of the source column, which fill the canvas's
    // columns in the order clicked, the 1x export scale and "导出 PNG".
    clickIn(897, 205);
    ASSERT_TRUE(processEventsUntil([&] { return storedTemplateID() == "1x1-3h"; })) << storedTemplateID();
    struct Picture {
        QPoint source;
        QPoint column;
        QColor colour;
    };
    const std::vector<Picture> pictures = {{{57, 144}, {340, 362}, QColor(Qt::blue)},
                                           {{155, 144}, {530, 362}, QColor(Qt::green)},
                                           {{57, 242}, {720, 362}, QColor(Qt::red)}};
    ASSERT_TRUE(processEventsUntil([&] {
        return std::all_of(pictures.begin(), pictures.end(),
                           [&](const Picture& picture) { return shows(picture.source, picture.colour); });
    })) << "the source column never listed the pictures";
    for (const Picture& picture : pictures) {
        clickIn(picture.source.x(), picture.source.y());
        ASSERT_TRUE(processEventsUntil([&] { return shows(picture.column, picture.colour); }))
            << "the canvas never showed " << picture.colour.name().toStdString();
    }
    clickIn(694, 26);
    ASSERT_TRUE(processEventsUntil([&] {
        const auto stored = storedSettings(home.database());
        return stored && stored->collageExportScale == CollageExportScale::x1;
    })) << "the 1x export scale was never chosen";
    const QDir renders(QFileInfo(QStringLiteral(TAVRILUNE_TEST_OUTPUT)).dir().filePath(QStringLiteral("test-renders")));
    QDir().mkpath(renders.path());
    QGuiApplication::primaryScreen()
        ->grabWindow(windowID.toULongLong())
        .toImage()
        .save(renders.filePath(QStringLiteral("collage-three-columns.png")));
    clickIn(996, 26);

    QString dialog;
    ASSERT_TRUE(processEventsUntil([&] {
        dialog = visibleWindowNamed("导出拼图");
        return !dialog.isEmpty();
    })) << "no export dialog";
    const fs::path exported = folder.path() / "collage-export.png";
    ASSERT_EQ(QProcess::execute("xdotool", {"windowactivate", "--sync", dialog}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "ctrl+a"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "10", QString::fromStdString(exported.string())}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return fs::exists(exported); }, 20000)) << "nothing was exported";
    QImage image;
    ASSERT_TRUE(processEventsUntil([&] {
        image = QImage(QString::fromStdString(exported.string()), "PNG");
        return !image.isNull();
    }));
    EXPECT_EQ(image.size(), QSize(1080, 1080));
    // Three columns, each holding one of the pictures, newest first as the source column
    // lists them.
    for (const auto& [x, colour] :
         {std::pair{180, QColor(Qt::blue)}, std::pair{540, QColor(Qt::green)}, std::pair{900, QColor(Qt::red)}}) {
        EXPECT_LE(colourDistance(image.pixelColor(x, 540), colour), 30) << x;
    }
    endWithSignal(*program);
}

// A picture of three upright bands, red, green and blue: in a square slot it overhangs
// on both sides, and the middle band fills the slot until the picture is moved.
TEST_F(CollagePanelTest, AnImageDraggedInItsSlotExportsWhereItWasMovedAndTheSaveDialogTakesTheKeyboard) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    QImage bands(300, 100, QImage::Format_RGB32);
    for (int x = 0; x < bands.width(); ++x) {
        const QColor colour = x < 100 ? QColor(Qt::red) : x < 200 ? QColor(Qt::green) : QColor(Qt::blue);
        for (int y = 0; y < bands.height(); ++y) {
            bands.setPixelColor(x, y, colour);
        }
    }
    const fs::path png = folder.path() / "bands.png";
    ASSERT_TRUE(bands.save(QString::fromStdString(png.string()), "PNG"));
    {
        auto owner = startClipboardPeer({"--png", QString::fromStdString(png.string())});
        ASSERT_TRUE(processEventsUntil(
            [&] { return !query(home.database(), "SELECT id FROM clipboard_records WHERE kind = 'image'").empty(); }));
    }

    const QString windowID = pressCollageKey();
    ASSERT_FALSE(windowID.isEmpty()) << "the collage window never took the keyboard";
    const auto window = windowGeometry(windowID);
    ASSERT_TRUE(window.has_value());
    const auto shows = [&](QPoint point, const QColor& colour) {
        return colourDistance(rootImage().pixelColor(window->x + point.x(), window->y + point.y()), colour) <= 40;
    };
    // The first picture of the source column, and the middle of the first slot of the
    // default template, a square canvas of 2 × 2 in the 634 × 667 canvas column.
    const QPoint source(57, 144);
    const QPoint slot(387, 220);
    ASSERT_TRUE(processEventsUntil([&] { return shows(source, Qt::green); })) << "the picture was never listed";
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "--window", windowID, QString::number(source.x()),
                                            QString::number(source.y()), "click", "1"}),
              0);
    ASSERT_TRUE(processEventsUntil([&] { return shows(slot, Qt::green); })) << "the slot never showed the picture";

    // Dragged right by more than its overhang: the red band comes into the slot.
    QStringList drag{"mousemove", "--window", windowID, QString::number(slot.x()), QString::number(slot.y()),
                     "mousedown", "1"};
    for (int step = 1; step <= 10; ++step) {
        drag << "mousemove_relative"
             << "--"
             << "25"
             << "0"
             << "sleep"
             << "0.03";
    }
    drag << "mouseup"
         << "1";
    ASSERT_EQ(QProcess::execute("xdotool", drag), 0);
    EXPECT_TRUE(processEventsUntil([&] { return shows(slot, Qt::red); })) << "the picture did not move in its slot";

    ASSERT_EQ(QProcess::execute("xdotool", {"key", "ctrl+s"}), 0);
    QString dialog;
    ASSERT_TRUE(processEventsUntil([&] {
        dialog = visibleWindowNamed("导出拼图");
        return !dialog.isEmpty();
    })) << "no export dialog";
    // No click and no request from outside: the dialog has the keyboard as it appears.
    EXPECT_TRUE(processEventsUntil([&] { return commandOutput("xdotool", {"getactivewindow"}) == dialog; }))
        << "the export dialog did not take the keyboard";
    const fs::path exported = folder.path() / "moved.png";
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "ctrl+a"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "10", QString::fromStdString(exported.string())}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return fs::exists(exported); }, 20000)) << "the typed name was not used";
    EXPECT_TRUE(processEventsUntil([&] { return commandOutput("xdotool", {"getactivewindow"}) == windowID; }))
        << "the collage window did not get the keyboard back";
    QImage image;
    ASSERT_TRUE(processEventsUntil([&] {
        image = QImage(QString::fromStdString(exported.string()), "PNG");
        return !image.isNull();
    }));
    // The middle of the first slot, a quarter of the canvas in from its top left corner.
    EXPECT_LE(colourDistance(image.pixelColor(image.width() / 4, image.height() / 4), Qt::red), 30)
        << "the export does not show the picture where it was moved";
    endWithSignal(*program);
}

TEST_F(ProgramTest, ASettingChangedInTheSettingsWindowIsStillSetAfterARestart) {
    {
        Tray tray;
        auto program = launch();
        ASSERT_TRUE(waitForLaunchLines());
        const auto icon = tray.waitForIcon();
        ASSERT_TRUE(icon.has_value()) << "the tray never embedded the icon";
        // "设置", the menu's first item, just below the icon.
        const QPoint settingsItem(icon->x - 97, icon->y + 21);
        ASSERT_TRUE(openMenu(QPoint(icon->x + icon->width / 2, icon->y + icon->height / 2), settingsItem))
            << "the tray icon opened no menu";
        const QImage beforeSettings = rootImage();
        clickAt(settingsItem.x(), settingsItem.y());
        QString settings;
        ASSERT_TRUE(processEventsUntil([&] {
            settings = visibleWindowNamed("设置");
            return !settings.isEmpty();
        })) << "the tray menu's 设置 opened nothing";
        const auto frame = windowGeometry(settings);
        ASSERT_TRUE(frame.has_value());
        // The switch of "点击面板外区域时自动隐藏" on the general page, once it is painted
        // (a first start has no migration to announce above it).
        const QPoint autoHideSwitch(frame->x + 578, frame->y + 220);
        ASSERT_TRUE(drawnAnew(QRect(autoHideSwitch.x() - 16, autoHideSwitch.y() - 10, 32, 20), beforeSettings))
            << "the settings window never painted the switch";
        clickAt(autoHideSwitch.x(), autoHideSwitch.y());
        EXPECT_TRUE(processEventsUntil([&] {
            const auto stored = storedSettings(home.database());
            return stored && !stored->autoHidePanels;
        })) << "the switch was not stored";
        endWithSignal(*program);
    }
    auto again = launch();
    ASSERT_TRUE(waitForLaunchLines(1));
    const auto stored = storedSettings(home.database());
    ASSERT_TRUE(stored.has_value());
    EXPECT_FALSE(stored->autoHidePanels);
    endWithSignal(*again);
}

} // namespace
} // namespace tavrilune

namespace tavrilune {
namespace {

// Every global hot key of the default settings, the keys a capture and the history panel
// take, the toolbar's long capture, and every item of the tray icon's menu, each used once
// against the running program: each must leave its mark.
class ProgramWalkTest : public HistoryDrawerTest {
protected:
    // The hot key held until the program has logged its press, then let go.
    bool pressGlobalKey(const QString& modifier, const QString& key) {
        const auto presses = [&] {
            const auto lines = home.logLines();
            return std::count_if(lines.begin(), lines.end(),
                                 [](const std::string& line) { return line.starts_with("hotkey pressed"); });
        };
        const auto before = presses();
        if (QProcess::execute("xdotool", {"keydown", modifier + "+" + key}) != 0) {
            return false;
        }
        const bool pressed = processEventsUntil([&] { return presses() > before; });
        QProcess::execute("xdotool", {"keyup", key, "keyup", modifier});
        return pressed;
    }

    static bool waitUntilShown(const QString& title) {
        return processEventsUntil([&] { return !visibleWindowNamed(title).isEmpty(); });
    }
    static bool waitUntilHidden(const QString& title) {
        return processEventsUntil([&] { return visibleWindowNamed(title).isEmpty(); });
    }
};

TEST_F(ProgramWalkTest, EveryHotKeyAndTrayMenuItemReachesItsFeature) {
    Tray tray;
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    std::vector<QString> newestFirst;
    for (const char* text : {"walk one", "walk two", "walk three", "walk four", "walk five"}) {
        copy(text);
        newestFirst.insert(newestFirst.begin(), text);
    }
    owners.clear();
    std::unique_ptr<testing::PeerProcess> field = startClipboardPeer({"--field"});
    const auto fieldInFront = [&] { return holdsKeyboard(*field); };
    ASSERT_TRUE(fieldInFront());

    // Ctrl+1 … Ctrl+5 paste the n-th record; each paste moves its record to the front.
    QString typed;
    for (int position = 1; position <= 5; ++position) {
        SCOPED_TRACE("quick paste " + std::to_string(position));
        const auto index = static_cast<std::size_t>(position - 1);
        const QString record = newestFirst[index];
        newestFirst.erase(newestFirst.begin() + static_cast<std::ptrdiff_t>(index));
        newestFirst.insert(newestFirst.begin(), record);
        typed += record;
        ASSERT_TRUE(pressGlobalKey("ctrl", QString::number(position)));
        EXPECT_TRUE(field->waitForLine("text:" + typed)) << field->lines().join('\n').toStdString();
        ASSERT_TRUE(fieldInFront()) << "in front: "
                                    << commandOutput("xdotool", {"getactivewindow", "getwindowname"}).toStdString();
    }

    // The panels' keys; in the history panel the favourite key stars the selected card.
    holdHotKeyUntilActive("alt", "v", QStringLiteral("复制历史"));
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "ctrl+d"}), 0);
    EXPECT_TRUE(processEventsUntil([&] {
        return !query(home.database(), "SELECT id FROM clipboard_records WHERE favorited_at IS NOT NULL").empty();
    })) << "the favourite key starred nothing";
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
    EXPECT_TRUE(waitUntilHidden(QStringLiteral("复制历史")));
    for (const auto& [key, title] : {std::pair{"t", "待办"}, std::pair{"p", "拼图"}}) {
        SCOPED_TRACE(title);
        holdHotKeyUntilActive("alt", key, QString::fromUtf8(title));
        ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
        EXPECT_TRUE(waitUntilHidden(QString::fromUtf8(title)));
    }

    // The two screenshot keys; the text-recognition one says so when the capture begins.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height());
    for (const auto& [key, ocr] : {std::pair{"s", "false"}, std::pair{"o", "true"}}) {
        SCOPED_TRACE(key);
        const std::size_t linesBefore = home.logLines().size();
        ASSERT_TRUE(pressGlobalKey("alt", key));
        ASSERT_TRUE(processEventsUntil([] { return !visibleOverlays().isEmpty(); }));
        EXPECT_TRUE(processEventsUntil([&] {
            const auto lines = home.logLines();
            return std::find(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                             "screenshot capture began ocr=" + std::string(ocr) + " size=" + size) != lines.end();
        }));
        ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
        ASSERT_TRUE(processEventsUntil([] { return visibleOverlays().isEmpty(); }));
    }

    // The previous-region key brings back the last capture's selection: Return then
    // copies a picture of the same size.
    const auto copiedSize = [] {
        QImage copied;
        processEventsUntil([&] {
            copied = clipboardPNG();
            return !copied.isNull();
        });
        return copied.size();
    };
    const QRect region(200, 150, 251, 183);
    QImage beforeCapture = rootImage();
    ASSERT_TRUE(startCapture());
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "200", "150", "mousedown", "1", "mousemove", "300", "250",
                                            "mousemove", "451", "333", "mouseup", "1"}),
              0);
    ASSERT_TRUE(processEventsUntil([&] { return toolbarShownUnder(region, beforeCapture); })) << "no selection";
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    ASSERT_TRUE(processEventsUntil([] { return visibleOverlays().isEmpty(); }));
    const QSize first = copiedSize();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_EQ(QProcess::execute("sh", {"-c", "printf other | xclip -selection clipboard"}), 0);
    ASSERT_TRUE(processEventsUntil([] { return clipboardPNG().isNull(); }));
    beforeCapture = rootImage();
    ASSERT_TRUE(startCapture(900, 700));
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "comma"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return toolbarShownUnder(region, beforeCapture); }))
        << "the last selection never came back";
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    EXPECT_TRUE(processEventsUntil([] { return visibleOverlays().isEmpty(); })) << "no region came back";
    EXPECT_EQ(copiedSize(), first);

    // The toolbar's long-capture button starts a scrolling capture over the selection,
    // with its frame and stitch preview; Escape goes back to the overlay, and again ends it.
    const std::size_t linesBeforeLongCapture = home.logLines().size();
    ASSERT_TRUE(selectRegion());
    // The button beside the record button, under this selection.
    clickAt(671, 556);
    EXPECT_TRUE(waitUntilShown(QStringLiteral("Tavrilune 拼接预览"))) << "no scrolling capture";
    EXPECT_TRUE(waitUntilShown(QStringLiteral("Tavrilune 录屏区域")));
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
    EXPECT_TRUE(waitUntilHidden(QStringLiteral("Tavrilune 拼接预览")));
    ASSERT_TRUE(processEventsUntil([] { return !visibleOverlays().isEmpty(); }));
    ASSERT_TRUE(processEventsUntil(
        [&] { return commandOutput("xdotool", {"getactivewindow"}) == visibleOverlays().value(0); }));
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
    ASSERT_TRUE(processEventsUntil([] { return visibleOverlays().isEmpty(); }));

    // The tray icon: a left click opens the dropdown and a second closes it; the menu's
    // "设置" opens the settings window and "退出" ends the program.
    const auto icon = tray.waitForIcon();
    ASSERT_TRUE(icon.has_value()) << "the tray never embedded the icon";
    const int iconX = icon->x + icon->width / 2;
    const int iconY = icon->y + icon->height / 2;
    // Everything the program said since the long capture began, its windows on the screen,
    // who holds the keyboard, and which window was under the pointer as it clicked.
    const auto programState = [&](const QString& underAtClick) {
        const std::vector<std::string> lines = home.logLines();
        std::string said;
        for (std::size_t index = linesBeforeLongCapture; index < lines.size(); ++index) {
            said += lines[index] + '\n';
        }
        return said + testing::shownWindows(*program) + "\nunder the pointer at the click (the icon is " +
               tray.iconWindow().toStdString() + "): " + underAtClick.toStdString();
    };
    const auto clickIcon = [&] {
        clickAt(iconX, iconY);
        return commandOutput("xdotool", {"getmouselocation", "--shell"});
    };
    QString under = clickIcon();
    EXPECT_TRUE(waitUntilShown(QStringLiteral("Tavrilune"))) << programState(under);
    under = clickIcon();
    EXPECT_TRUE(waitUntilHidden(QStringLiteral("Tavrilune"))) << programState(under);
    // The menu's items, one below the other under the click: "设置", "检查更新…" (which
    // does nothing in a build without an update channel) and, past a separator line,
    // "退出"; each item is a themed menu's height, inside the menu's 4-point margin.
    const int firstItemCentre = iconY + 4 + ThemedMenu::kItemHeight / 2;
    const QPoint settingsItem(icon->x - 97, firstItemCentre);
    const QPoint quitItem(icon->x - 97, firstItemCentre + 2 * ThemedMenu::kItemHeight + 1);
    ASSERT_TRUE(openMenu(QPoint(iconX, iconY), settingsItem)) << "the tray icon opened no menu";
    clickAt(settingsItem.x(), settingsItem.y());
    EXPECT_TRUE(waitUntilShown(QStringLiteral("设置"))) << "the menu's 设置 opened nothing";
    ASSERT_TRUE(openMenu(QPoint(iconX, iconY), quitItem)) << "the tray icon opened no menu again";
    clickAt(quitItem.x(), quitItem.y());
    ASSERT_TRUE(program->waitForExit()) << "the menu's 退出 did not end the program";
    EXPECT_TRUE(program->exitedNormally());
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_FALSE(fs::exists(home.database().string() + "-wal"));
}

} // namespace
} // namespace tavrilune

namespace tavrilune {
namespace {

// The context menu of a text card in the history panel, walked with the keyboard as a
// menu allows: each entry, chosen once, must leave its mark in the store or the field.
// ("收藏到" only opens a submenu of folders and is left out.)
TEST_F(ProgramWalkTest, EveryEntryOfATextCardsMenuReachesItsFeature) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    copy("menu walk");
    owners.clear();
    std::unique_ptr<testing::PeerProcess> field = startFieldInFront();
    const QString fieldProcess = QString::number(field->processId());
    openDrawer();
    const std::optional<WindowGeometry> drawer = settledDrawer(commandOutput("xdotool", {"getactivewindow"}));
    ASSERT_TRUE(drawer.has_value());
    const int cardX = drawer->x + 20 + 88;
    const int cardY = drawer->y + 45 + 100;
    const auto rows = [&](const std::string& sql) { return query(home.database(), sql).size(); };

    // The card is there once it stands out from the empty rail beside it.
    ASSERT_TRUE(processEventsUntil([&] {
        const QImage shown = rootImage();
        return colourDistance(shown.pixelColor(cardX, cardY), shown.pixelColor(cardX + 4 * (176 + 12), cardY)) > 12;
    })) << "no card";

    // Opens the card's menu and chooses its n-th entry (separators are skipped).
    const auto choose = [&](int entry) {
        ASSERT_TRUE(processEventsUntil([&] { return !visibleWindowNamed("复制历史").isEmpty(); }));
        // A menu adds a window of the program's. A drawer still fading in may let the click
        // pass, so it is clicked until a menu shows; the keys wait until it has painted.
        const QStringList before = programWindows();
        QImage screen;
        ASSERT_TRUE(processEventsUntil([&] {
            screen = rootImage();
            clickAt(cardX, cardY, 3);
            return processEventsUntil([&] { return programWindows().size() > before.size(); }, 1000);
        })) << "no menu";
        // With no room below the card, the menu opens above the pointer.
        ASSERT_TRUE(processEventsUntil([&] { return menuPaintedAt(QPoint(cardX + 20, cardY - 10), before, screen); }))
            << "the menu never painted";
        QStringList keys;
        for (int step = 0; step < entry; ++step) {
            keys << "Down";
        }
        keys << "Return";
        ASSERT_EQ(QProcess::execute("xdotool", QStringList{"key", "--delay", "60"} + keys), 0);
    };

    choose(2); // 收藏
    EXPECT_TRUE(processEventsUntil([&] {
        return rows("SELECT id FROM clipboard_records WHERE favorited_at IS NOT NULL") == 1;
    })) << "收藏 starred nothing";
    choose(2); // 取消收藏
    EXPECT_TRUE(processEventsUntil([&] {
        return rows("SELECT id FROM clipboard_records WHERE favorited_at IS NOT NULL") == 0;
    })) << "取消收藏 left the star";
    // 转为待办 and 生成二维码 open the inspector beside the cards, whose button in the top
    // right corner of the drawer makes the todo or the code. The later menus are opened
    // on the text tab, where the record is the first card.
    const auto clickInDrawer = [&](int x, int y) { clickAt(drawer->x + x, drawer->y + y); };
    // The text tab has taken over once the "全部" chip has given up its highlight.
    const auto showTextTab = [&] {
        const QRect allChip(drawer->x + 356, drawer->y + 8, 58, 26);
        const QImage before = rootImage();
        clickInDrawer(509, 21);
        ASSERT_TRUE(processEventsUntil([&] { return rootImage().copy(allChip) != before.copy(allChip); }))
            << "the text tab never showed";
    };
    // The inspector, 480 wide, slides in beside the cards; while it does, the rail's
    // background shows between it and the divider before it. Its button is clicked once
    // it stands against the divider.
    const auto inspectorAtRest = [&] {
        const QImage now = rootImage();
        const int divider = drawer->x + drawer->width - 481;
        const int y = drawer->y + 120;
        return colourDistance(now.pixelColor(divider + 1, y), now.pixelColor(divider - 1, y)) > 12;
    };
    choose(4);
    ASSERT_TRUE(processEventsUntil(inspectorAtRest)) << "转为待办 opened no inspector";
    clickInDrawer(drawer->width - 100, 72);
    EXPECT_TRUE(processEventsUntil([&] { return rows("SELECT id FROM todos WHERE title = 'menu walk'") == 1; }))
        << "转为待办 made no todo";
    // The inspector stays, and turns to the code's form.
    showTextTab();
    const QRect inspectorHeader(drawer->x + drawer->width - 440, drawer->y + 56, 440, 32);
    const QImage beforeCode = rootImage();
    choose(5);
    ASSERT_TRUE(drawnAnew(inspectorHeader, beforeCode)) << "生成二维码 never showed its form";
    clickInDrawer(drawer->width - 100, 72);
    EXPECT_TRUE(processEventsUntil([&] { return rows("SELECT id FROM qr_codes") == 1; })) << "生成二维码 made no code";

    choose(1); // 粘贴
    EXPECT_TRUE(field->waitForLine("text:menu walk")) << field->lines().join('\n').toStdString();
    EXPECT_TRUE(waitUntilHidden(QStringLiteral("复制历史")));

    ASSERT_TRUE(processEventsUntil([&] {
        return commandOutput("xdotool", {"getactivewindow", "getwindowpid"}) == fieldProcess;
    }));
    const QImage beforeDrawer = rootImage();
    openDrawer();
    ASSERT_TRUE(processEventsUntil([&] { return slidIn(QRect(drawer->x, drawer->y, drawer->width, 2), beforeDrawer); }))
        << "the drawer's content never came all the way in";
    showTextTab();
    choose(6); // 删除
    EXPECT_TRUE(processEventsUntil([&] { return rows("SELECT id FROM clipboard_records") == 0; }))
        << "删除 left the record";

    endWithSignal(*program);
}

} // namespace
} // namespace tavrilune
