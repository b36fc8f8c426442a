#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/clipboard/PasteController.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/platform/linux/X11KeySynthesizer.h"
#include "app/platform/linux/X11Pasteboard.h"
#include "app/platform/linux/X11WindowServer.h"
#include "tests/app/clipboard/ClipboardTestSupport.h"
#include "tests/core/storage/StorageTestSupport.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/X11Application.h"

namespace tavrilune {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::processEventsUntil;
using testing::startClipboardPeer;
using Result = PasteController::Result;

void run(const QString& program, const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(program, arguments), 0) << program.toStdString();
}

// The real desktop: a window manager, other clients' windows, XTEST and this process's
// Qt event loop answering their clipboard requests.
class X11PasteTest : public ::testing::Test {
protected:
    void SetUp() override {
        x11::application();
        std::filesystem::create_directories(folder.path() / "applications");
        std::ofstream(folder.path() / "applications" / "clipboard_peer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Clipboard Peer\nName[zh_CN] = 剪贴板对端\n"
               "[Desktop Action New]\nName[zh_CN]=新窗口\n";
        windows = std::make_shared<X11WindowServer>("local.tavrilune", clock,
                                                    std::vector<std::filesystem::path>{folder.path()});
        ASSERT_TRUE(windows->isConnected());
        pasteboard = std::make_shared<X11Pasteboard>([] { return ClipboardHistoryLimits::defaultImageBytes; });
        coordinator = std::make_unique<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{pasteboard, windows, scheduler, clock,
                                               std::make_shared<PosixFileSystem>()},
            "local.tavrilune", [](DiagnosticLogLevel, std::string_view) {});
        controller = std::make_unique<PasteController>(
            *coordinator, PasteController::Dependencies{windows, keys, scheduler, clock}, "local.tavrilune",
            [this](DiagnosticLogLevel, std::string_view line) { traces.emplace_back(line); });
    }

    // A text field in another client's window, once the window manager has put it in front.
    std::optional<RunningApplication> showField(std::unique_ptr<testing::PeerProcess>& peer) {
        peer = startClipboardPeer({"--field"});
        std::optional<RunningApplication> front;
        processEventsUntil([&] {
            front = windows->frontmostApplication();
            return front && front->processIdentifier == peer->processId();
        });
        return front && front->processIdentifier == peer->processId() ? front : std::nullopt;
    }

    void paste(const std::string& text, const RunningApplication& target) {
        controller->paste(ClipboardRecord::fixture(Uuid{}, ClipboardKind::text, text, text), target, "test",
                          [this](Result result) { results.push_back(result); });
    }

    testing::TemporaryFolder folder;
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<QtScheduler> scheduler = std::make_shared<QtScheduler>();
    std::shared_ptr<X11WindowServer> windows;
    std::shared_ptr<X11KeySynthesizer> keys = std::make_shared<X11KeySynthesizer>();
    std::shared_ptr<X11Pasteboard> pasteboard;
    std::unique_ptr<ClipboardCoordinator> coordinator;
    std::unique_ptr<PasteController> controller;
    std::vector<Result> results;
    std::vector<std::string> traces;
};

TEST_F(X11PasteTest, FrontmostWindowIsKnownByItsDesktopEntryAndClass) {
    std::unique_ptr<testing::PeerProcess> peer;
    const auto front = showField(peer);
    ASSERT_TRUE(front);
    EXPECT_EQ(front->bundleIdentifier, "clipboard_peer");
    EXPECT_EQ(front->localizedName, "剪贴板对端");
    EXPECT_FALSE(windows->isTerminated(*front));

    peer.reset();
    EXPECT_TRUE(processEventsUntil([&] { return windows->isTerminated(*front); }));
}

TEST_F(X11PasteTest, ActivatingAnotherWindowIsAnnounced) {
    std::unique_ptr<testing::PeerProcess> first;
    std::unique_ptr<testing::PeerProcess> second;
    const auto earlier = showField(first);
    const auto later = showField(second);
    ASSERT_TRUE(earlier && later);

    std::vector<RunningApplication> announced;
    const auto observation =
        windows->observeActivations([&](const RunningApplication& application) { announced.push_back(application); });
    ASSERT_TRUE(windows->activate(*earlier));
    EXPECT_TRUE(processEventsUntil([&] {
        return std::any_of(announced.begin(), announced.end(),
                           [&](const RunningApplication& application) { return application == *earlier; });
    }));
}

TEST_F(X11PasteTest, PasteReachesTheTextFieldOfTheWindowInFront) {
    ASSERT_TRUE(keys->isTrusted()) << "Xvfb offers XTEST";
    std::unique_ptr<testing::PeerProcess> peer;
    const auto field = showField(peer);
    ASSERT_TRUE(field);

    paste("粘贴 into the field", *field);
    EXPECT_THAT(results, ElementsAre(Result::pasted()));
    EXPECT_TRUE(peer->waitForLine("text:粘贴 into the field")) << peer->lines().join('\n').toStdString();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0], HasSubstr("result=pasted source=test kind=text target=clipboard_peer "));
    EXPECT_THAT(traces[0], HasSubstr(" alreadyFrontmost="));
}

TEST_F(X11PasteTest, PasteStillArrivesWhileAModifierOfTheHotKeyIsHeld) {
    std::unique_ptr<testing::PeerProcess> peer;
    const auto field = showField(peer);
    ASSERT_TRUE(field);

    run("xdotool", {"keydown", "alt"});
    paste("held alt", *field);
    const bool arrived = peer->waitForLine("text:held alt");
    run("xdotool", {"keyup", "alt"});
    EXPECT_TRUE(arrived) << peer->lines().join('\n').toStdString();
    EXPECT_THAT(results, ElementsAre(Result::pasted()));
}

TEST_F(X11PasteTest, PasteActivatesAWindowThatIsNotInFront) {
    std::unique_ptr<testing::PeerProcess> target;
    std::unique_ptr<testing::PeerProcess> other;
    const auto field = showField(target);
    ASSERT_TRUE(showField(other));
    ASSERT_TRUE(field);

    paste("after activation", *field);
    ASSERT_TRUE(processEventsUntil([&] { return !results.empty(); }));
    EXPECT_THAT(results, ElementsAre(Result::pasted()));
    EXPECT_TRUE(target->waitForLine("text:after activation"));
    EXPECT_FALSE(other->hasLine("text:after activation"));
}

} // namespace
} // namespace tavrilune
