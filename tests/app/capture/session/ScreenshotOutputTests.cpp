#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QImage>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/clipboard/PasteboardTypes.h"
#include "core/support/Calendar.h"
#include "tests/app/capture/session/CaptureSessionFixture.h"
#include "tests/support/UmaskScope.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;
using Kind = ScreenshotAnnotationKind;

// 800 × 600 points on the first screen: image rows 380 to 980, columns 100 to 900.
constexpr ScreenshotRect kExportedRegion{100, 100, 800, 600};
constexpr const char* kRendering = "正在生成图片…";
constexpr const char* kExportFailed = "导出图片失败。";

Point exportedAt(double u, double v, const ScreenshotRect& region = kExportedRegion) {
    return {region.x + region.width * u, region.y + region.height * (1 - v)};
}

QImage decoded(const std::optional<std::vector<std::uint8_t>>& png) {
    return png ? QImage::fromData(png->data(), static_cast<int>(png->size()), "PNG") : QImage();
}

QImage readFile(const fs::path& path) { return QImage(QString::fromStdString(path.string())); }

// A session with a state store annotating kExportedRegion, exported without padding, shadow or
// rounded corners, so that an export is the selection pixel for pixel.
struct Exporting : Session {
    explicit Exporting(const ScreenshotRect& region = kExportedRegion) {
        withStore();
        annotate(region);
        controller->document()->updateSessionContentPadding(0);
        controller->document()->updateSessionCornerRadius(0);
        settingsUpdates = 0;
    }

    void draw(Kind tool, Point from, Point to) {
        controller->document()->selectAnnotationTool(tool);
        drag(from, to);
    }
    QImage copied() const { return decoded(pasteboard->data(PasteboardTypes::png)); }
    std::string status() const { return controller->statusMessage().value_or(""); }
    CaptureInteractionState phase() const { return controller->phase(); }
};

TEST(ScreenshotCopy, TheSessionGoesToTheClipboardWithTheShapeBeingDrawnOnTopAndTheSessionEnds) {
    Exporting s;
    s.controller->document()->updateAnnotationColor(QStringLiteral("#FF0000"));
    s.draw(Kind::rectangle, exportedAt(0.1, 0.1), exportedAt(0.5, 0.5));
    // The newest annotation, a mosaic, takes the colour change and keeps its pixels.
    s.draw(Kind::mosaic, exportedAt(0.6, 0.6), exportedAt(0.9, 0.9));
    s.controller->document()->updateAnnotationColor(QStringLiteral("#0000FF"));
    s.controller->document()->selectAnnotationTool(Kind::rectangle);
    // Its left edge runs along the red one's.
    s.controller->pointerDown(exportedAt(0.1, 0.05));
    s.controller->pointerDragged(exportedAt(0.3, 0.45));
    ASSERT_TRUE(s.controller->document()->draftAnnotation());
    s.settingsUpdates = 0;

    EXPECT_TRUE(s.controller->handleKey(kReturn));
    EXPECT_EQ(s.phase(), CaptureInteractionState::exporting);
    EXPECT_EQ(s.status(), kRendering);
    EXPECT_TRUE(s.pasteboard->writes.empty()) << "the render runs off the main thread";
    s.settle();

    const QImage image = s.copied();
    ASSERT_EQ(image.size(), QSize(800, 600));
    EXPECT_EQ(image.pixelColor(600, 100), QColor(Qt::gray));
    EXPECT_EQ(image.pixelColor(240, 300), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(80, 180), QColor(Qt::blue)) << "the shape being drawn goes on top";
    EXPECT_EQ(s.phase(), CaptureInteractionState::idle);
    EXPECT_FALSE(s.panel->isOpen);
    EXPECT_EQ(s.settingsUpdates, 1) << "the style is stored once delivered";
    EXPECT_EQ(s.store->settings().screenshotStyle, s.controller->currentSessionStyle());
}

TEST(ScreenshotCopy, OnlyTheNewestOfTwoCopiesReachesTheClipboard) {
    Exporting s;
    s.controller->exporter()->copy();
    s.controller->exporter()->copy();
    ASSERT_EQ(s.detached.size(), 2u);
    auto jobs = std::exchange(s.detached, {});
    jobs[0]();
    s.executor->drain();
    EXPECT_TRUE(s.pasteboard->writes.empty());
    EXPECT_EQ(s.phase(), CaptureInteractionState::exporting);
    jobs[1]();
    s.executor->drain();
    EXPECT_EQ(s.pasteboard->writes.size(), 2u) << "one clear and one write";
    EXPECT_EQ(s.phase(), CaptureInteractionState::idle);
}

TEST(ScreenshotCopy, CancellingWhileItRendersWritesNothingAndAddsNoMessage) {
    Exporting s;
    s.controller->exporter()->copy();
    s.controller->cancel();
    s.settle();
    EXPECT_TRUE(s.pasteboard->writes.empty());
    EXPECT_EQ(s.status(), kRendering);
    EXPECT_EQ(s.settingsUpdates, 0);
}

TEST(ScreenshotCopy, ARefusedClipboardReturnsToAnnotatingWithoutStoringTheStyle) {
    Exporting s;
    s.draw(Kind::rectangle, exportedAt(0.1, 0.1), exportedAt(0.5, 0.5));
    s.settingsUpdates = 0;
    s.pasteboard->refusesWrites = true;
    s.controller->exporter()->copy();
    s.settle();
    EXPECT_EQ(s.phase(), CaptureInteractionState::annotating);
    EXPECT_EQ(s.status(), "无法写入系统剪贴板。");
    EXPECT_EQ(s.controller->document()->annotations().size(), 1u);
    EXPECT_EQ(s.controller->selection()->rect(), kExportedRegion);
    EXPECT_EQ(s.settingsUpdates, 0);
}

TEST(ScreenshotCopy, ALongImageSessionExportsTheWholeImage) {
    Session s;
    s.controller->start(false);
    s.grabber->answer(Session::image(400, 1200));
    s.controller->selectWindow({100, 100, 400, 300});
    s.controller->setLongImageSession(true);
    s.controller->document()->updateSessionContentPadding(0);
    s.controller->exporter()->copy();
    s.settle();
    EXPECT_EQ(decoded(s.pasteboard->data(PasteboardTypes::png)).size(), QSize(400, 1200));
}

TEST(ScreenshotOutputs, TheirKeysAndTheDoubleClickStartThem) {
    struct Case {
        const char* name;
        std::function<void(Exporting&)> act;
        const char* status;
    };
    const Case cases[] = {
        {"Return", [](Exporting& s) { EXPECT_TRUE(s.controller->handleKey(kReturn)); }, kRendering},
        {"Ctrl+C",
         [](Exporting& s) {
             EXPECT_TRUE(s.controller->handleKey({8, HotKey::commandFlag, "c", false}));
         },
         kRendering},
        {"Ctrl+P",
         [](Exporting& s) {
             EXPECT_TRUE(s.controller->handleKey({35, HotKey::commandFlag, "p", false}));
         },
         "正在生成贴图…"},
        {"double click",
         [](Exporting& s) { EXPECT_TRUE(s.controller->handleAnnotatingDoubleClick(exportedAt(0.7, 0.7))); },
         kRendering},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exporting s;
        c.act(s);
        EXPECT_EQ(s.phase(), CaptureInteractionState::exporting);
        EXPECT_EQ(s.status(), c.status);
        EXPECT_EQ(s.detached.size(), 1u);
    }
}

TEST(ScreenshotPin, ThePictureHasNoPaddingOrShadowButTheSessionsCornersAndTheStyleIsStored) {
    Exporting s;
    s.controller->document()->updateSessionContentPadding(30);
    s.controller->document()->setLiveShadowEnabled(true);
    s.controller->document()->updateSessionCornerRadius(40);
    s.settingsUpdates = 0;
    s.controller->exporter()->pin();
    EXPECT_EQ(s.status(), "正在生成贴图…");
    s.settle();

    ASSERT_EQ(s.pins->pinned.size(), 1u);
    const FakePinBoard::Pin& pin = s.pins->pinned.front();
    EXPECT_EQ(pin.image.size(), QSize(800, 600));
    EXPECT_EQ(pin.image.pixelColor(0, 0).alpha(), 0) << "a rounded corner";
    EXPECT_EQ(pin.image.pixelColor(400, 300), QColor(Qt::gray));
    EXPECT_EQ(pin.displaySize, QSizeF(800, 600));
    EXPECT_EQ(s.phase(), CaptureInteractionState::idle);
    const ScreenshotStyle stored = s.store->settings().screenshotStyle;
    EXPECT_EQ(stored.contentPadding, 30);
    EXPECT_TRUE(stored.shadowEnabled);
}

TEST(ScreenshotPin, APinGoesToTheScreenOfTheSelectionsCentreElseToTheScreenUnderThePointer) {
    struct Case {
        const char* name;
        PanelPoint pointer;
        ScreenshotRect region;
        bool secondScreenGone;
        PanelPoint anchor;
        std::uintptr_t screen;
    };
    const Case cases[] = {
        {"first screen", {500, 500}, {100, 100, 800, 600}, false, {500, 400}, 1},
        {"second screen", {2500, 500}, {2000, 100, 400, 300}, false, {2200, 250}, 2},
        {"centre on no screen", {2500, 500}, {2000, 100, 400, 300}, true, {2200, 250}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.desktop->pointer = c.pointer;
        s.annotate(c.region);
        s.controller->exporter()->pin();
        if (c.secondScreenGone) {
            s.desktop->screenList.pop_back();
            s.desktop->pointer = {500, 500};
        }
        s.settle();
        ASSERT_EQ(s.pins->pinned.size(), 1u);
        EXPECT_EQ(s.pins->pinned.front().anchorCenter, c.anchor);
        ASSERT_TRUE(s.pins->pinned.front().screen);
        EXPECT_EQ(s.pins->pinned.front().screen->id, c.screen);
    }
}

TEST(ScreenshotPin, ARefusedPinKeepsTheSessionOpenWithTheStyleAlreadyStored) {
    Exporting s;
    s.pins->accepts = false;
    s.controller->exporter()->pin();
    s.settle();
    EXPECT_EQ(s.phase(), CaptureInteractionState::annotating);
    EXPECT_EQ(s.status(), "贴图数量或内存预算已达上限，请先关闭旧贴图。");
    EXPECT_TRUE(s.panel->isOpen);
    EXPECT_EQ(s.settingsUpdates, 1);
}

// A session with a save dialog open, and a folder to save into.
struct Saving : Exporting {
    Saving() {
        panel->dialogWindow = &dialogWindow;
        controller->exporter()->save();
    }
    FakeFileDialogs::Save& dialog() { return dialogs->saves.back(); }
    fs::path target() const { return folder.path() / "shot.png"; }

    QWindow dialogWindow;
    TemporaryFolder folder;
};

TEST(ScreenshotSave, TheDialogStandsFreeAboveTheLoweredOverlayAndASecondSaveWaits) {
    Saving s;
    ASSERT_EQ(s.dialogs->saves.size(), 1u);
    const SaveFileRequest& request = s.dialog().request;
    EXPECT_EQ(request.title, "将截图保存为 PNG");
    EXPECT_EQ(request.message, "");
    const Calendar::DateComponents now = Calendar::current().components(s.clock->now());
    EXPECT_EQ(request.proposedName, fmt::format("tavrilune-{:04}{:02}{:02}-{:02}{:02}{:02}.png", now.year, now.month,
                                                now.day, now.hour, now.minute, now.second));
    EXPECT_EQ(request.filter.description, "PNG 图片");
    EXPECT_EQ(request.filter.suffixes, std::vector<std::string>{"png"});
    EXPECT_EQ(request.defaultSuffix, "png");
    EXPECT_EQ(request.startFolder, fs::path("/home/user/Pictures"));
    EXPECT_EQ(request.modality.kind, DialogModality::Kind::freeStanding);
    EXPECT_EQ(request.modality.window, &s.dialogWindow);
    EXPECT_EQ(s.calls->back(), "panel.lowered");
    EXPECT_TRUE(s.controller->hasActiveSavePanel());
    EXPECT_EQ(s.phase(), CaptureInteractionState::annotating);

    s.controller->exporter()->save();
    EXPECT_EQ(s.dialogs->saves.size(), 1u);
    EXPECT_FALSE(s.controller->handleKey(kReturn)) << "keys go to the dialog";
    EXPECT_EQ(s.phase(), CaptureInteractionState::annotating);
}

TEST(ScreenshotSave, TheFileHoldsTheSessionAsItWasWhenTheDialogOpenedAndFollowsTheUmask) {
    const UmaskScope umask(022);
    Saving s;
    s.draw(Kind::rectangle, exportedAt(0.1, 0.1), exportedAt(0.5, 0.5));
    s.calls->clear();
    s.settingsUpdates = 0;
    s.dialog().answer(std::optional(s.target()));
    EXPECT_EQ(*s.calls, (std::vector<std::string>{"panel.raised", "panel.restore"}));
    EXPECT_FALSE(s.controller->hasActiveSavePanel());
    EXPECT_EQ(s.phase(), CaptureInteractionState::exporting);
    EXPECT_EQ(s.status(), kRendering);
    s.settle();

    const QImage saved = readFile(s.target());
    ASSERT_EQ(saved.size(), QSize(800, 600));
    EXPECT_EQ(saved.pixelColor(80, 180), QColor(Qt::gray)) << "drawn after the dialog opened";
    struct stat info {};
    ASSERT_EQ(::stat(s.target().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "a file of the user's, not of the program";
    EXPECT_EQ(s.phase(), CaptureInteractionState::idle);
    EXPECT_EQ(s.settingsUpdates, 1) << "the style, once saved";
}

TEST(ScreenshotSave, ADismissedDialogRaisesTheOverlayAgainAndWritesNothing) {
    Saving s;
    s.calls->clear();
    s.dialog().answer(std::optional<fs::path>());
    EXPECT_EQ(*s.calls, (std::vector<std::string>{"panel.raised", "panel.restore"}));
    EXPECT_EQ(s.phase(), CaptureInteractionState::annotating);
    EXPECT_TRUE(s.detached.empty());
    s.controller->exporter()->save();
    EXPECT_EQ(s.dialogs->saves.size(), 2u) << "a new save may start";
}

TEST(ScreenshotSave, FailedWritesSayWhyKeepTheSessionAndLeaveOneLogLine) {
    for (const auto& [errorNumber, text] :
         {std::pair{EACCES, "保存失败：没有写入权限。"}, std::pair{ENOSPC, "保存失败：磁盘空间不足。"}}) {
        SCOPED_TRACE(text);
        Saving s;
        s.files->failCall("writeUserFile", 1, errorNumber);
        s.dialog().answer(std::optional(s.target()));
        s.settle();
        EXPECT_EQ(s.phase(), CaptureInteractionState::annotating);
        EXPECT_EQ(s.status(), text);
        EXPECT_FALSE(fs::exists(s.target()));
        EXPECT_EQ(s.settingsUpdates, 0);
        std::vector<std::pair<DiagnosticLogLevel, std::string>> failures;
        std::copy_if(s.lines.begin(), s.lines.end(), std::back_inserter(failures),
                     [](const auto& line) { return line.second.starts_with("save failed="); });
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].first, DiagnosticLogLevel::warn);
        EXPECT_NE(failures[0].second.find(fmt::format("(errno {})", errorNumber)), std::string::npos)
            << failures[0].second;
    }
}

TEST(ScreenshotSave, EndingTheSessionRejectsTheDialogAndGivesTheOverlayItsLevelBack) {
    Saving s;
    s.calls->clear();
    s.controller->cancel();
    EXPECT_TRUE(s.dialog().wasRejected);
    EXPECT_FALSE(s.controller->hasActiveSavePanel());
    EXPECT_EQ(*s.calls, (std::vector<std::string>{"overlay.stop", "overlay.recordsHistory=false",
                                                  "overlay.clearHistories", "panel.close", "panel.raised"}));
}

TEST(ScreenshotSave, ASaveStoppedBeforeItRendersWritesNothing) {
    Saving s;
    s.dialog().answer(std::optional(s.target()));
    s.controller->cancel();
    s.settle();
    EXPECT_FALSE(fs::exists(s.target()));
}

} // namespace
} // namespace tavrilune::testing
