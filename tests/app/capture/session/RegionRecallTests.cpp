#include <filesystem>
#include <set>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "core/capture/ScreenshotRegionMemory.h"
#include "core/clipboard/PasteboardTypes.h"
#include "tests/app/capture/session/CaptureSessionFixture.h"
#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

constexpr ScreenshotRect kFirst{100, 100, 400, 300};
constexpr ScreenshotRect kSecond{600, 200, 300, 300};
constexpr ScreenshotRect kThird{1000, 400, 500, 200};
const KeyEvent kTypedComma{43, 0, ",", false};
const KeyEvent kTypedPeriod{47, 0, ".", false};

std::vector<std::uint8_t> pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

// Sessions over a loaded state store, on the first screen.
struct Recalling : Session {
    Recalling() {
        withStore().load();
        settle();
    }

    const ScreenshotRegionMemory& memory() const { return store->settings().recentScreenshotRegions; }
    fs::path folder() const { return support->path() / "ScreenshotSnapshots"; }
    std::set<std::string> snapshotFiles() const {
        std::set<std::string> names;
        if (fs::exists(folder())) {
            for (const auto& entry : fs::directory_iterator(folder())) {
                names.insert(entry.path().filename().string());
            }
        }
        return names;
    }
    std::string snapshotName(std::size_t entry) const { return memory().entries.at(entry).snapshot->imageFileName; }
    const std::optional<ScreenshotRect>& selection() const { return controller->selection()->rect(); }
    std::string status() const { return controller->statusMessage().value_or(""); }

    void keepScreens() { store->setRememberScreenshotScreen(true); }
    // A region confirmed in a session of its own, its snapshot written.
    void confirm(const ScreenshotRect& region) {
        annotate(region);
        settle();
    }
    // An entry whose snapshot shows `screen` over `frame` on the display `display`.
    void rememberScreen(const ScreenshotRect& region, const ScreenshotRect& frame, const std::string& display,
                        const QImage& screen, std::vector<ScreenshotAnnotation> annotations = {}) {
        const std::string name =
            "0000000" + std::to_string(memory().entries.size()) + "-0000-4000-8000-000000000000.png";
        store->screenshotSnapshotStore().write(pngOf(screen), name);
        store->updateSettings([&](AppSettings& settings) {
            settings.recentScreenshotRegions.entries.insert(
                settings.recentScreenshotRegions.entries.begin(),
                ScreenshotRegionMemoryEntry::make(
                    {"entry-" + name, region, ScreenshotScreenSnapshot::make({name, frame, display, annotations})}));
        });
    }
};

TEST(RegionMemory, WithoutScreensARegionIsRememberedBareAndNoFileIsWritten) {
    Recalling s;
    s.confirm(kFirst);
    ASSERT_EQ(s.memory().entries.size(), 1u);
    EXPECT_EQ(s.memory().entries.front().selection, kFirst);
    EXPECT_EQ(s.memory().entries.front().snapshot, std::nullopt);
    EXPECT_FALSE(fs::exists(s.folder()));
}

TEST(RegionMemory, WithScreensEachRegionKeepsOneFileUntilItIsReplacedOrPushedOut) {
    Recalling s;
    s.keepScreens();
    s.confirm(kFirst);
    ASSERT_EQ(s.memory().entries.size(), 1u);
    const std::string first = s.snapshotName(0);
    // An upper-case UUID and ".png".
    ASSERT_EQ(first.size(), 40u);
    EXPECT_TRUE(first.ends_with(".png"));
    const auto id = Uuid::fromString(first.substr(0, 36));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->uuidString(), first.substr(0, 36));
    EXPECT_EQ(s.snapshotFiles(), std::set<std::string>{first});
    const ScreenshotScreenSnapshot& snapshot = *s.memory().entries.front().snapshot;
    EXPECT_EQ(snapshot.screenFrame, (ScreenshotRect{0, 0, 1920, 1080}));
    EXPECT_EQ(snapshot.displayUUID, "UUID");

    // The same region in a later session: a new screen replaces the old one.
    s.confirm(kFirst);
    ASSERT_EQ(s.memory().entries.size(), 1u);
    EXPECT_NE(s.snapshotName(0), first);
    EXPECT_EQ(s.snapshotFiles(), std::set<std::string>{s.snapshotName(0)});

    const std::string oldest = s.snapshotName(0);
    for (int n = 1; n <= 5; ++n) {
        s.confirm({100.0 + n, 100, 400, 300});
    }
    EXPECT_EQ(s.memory().entries.size(), 5u);
    EXPECT_EQ(s.snapshotFiles().size(), 5u);
    EXPECT_FALSE(s.snapshotFiles().contains(oldest));
}

TEST(RegionMemory, TheCorruptionGuardKeepsTheRegionFromBeingRemembered) {
    Recalling s;
    s.keepScreens();
    AppStateTestAccess::blockWrites(*s.store);
    s.confirm(kFirst);
    EXPECT_TRUE(s.memory().entries.empty());
    EXPECT_TRUE(s.snapshotFiles().empty());
    EXPECT_EQ(s.store->persistenceMessage(), "数据库处于损坏保护状态，本次设置未写入磁盘。");
}

TEST(RegionMemory, AFailedSnapshotWriteIsShownOnlyWhileTheSessionIsOpen) {
    for (const bool sessionOpen : {true, false}) {
        SCOPED_TRACE(sessionOpen);
        Recalling s;
        s.keepScreens();
        s.files->failCall("writeAtomically", 1, EIO);
        s.annotate(kFirst);
        if (!sessionOpen) {
            s.controller->cancel();
        }
        s.settle();
        EXPECT_EQ(s.memory().entries.front().snapshot, std::nullopt);
        EXPECT_TRUE(s.snapshotFiles().empty());
        EXPECT_EQ(s.controller->statusMessage(),
                  sessionOpen ? std::optional<std::string>("屏幕快照保存失败：无法写入文件（错误 5）。")
                              : std::nullopt);
    }
}

TEST(RegionMemory, SwitchingScreensOffDuringAWriteDeletesTheWrittenFile) {
    Recalling s;
    s.keepScreens();
    s.annotate(kFirst);
    s.store->setRememberScreenshotScreen(false);
    ASSERT_FALSE(s.store->settings().rememberScreenshotScreen) << s.store->persistenceMessage().value_or("");
    s.settle();
    EXPECT_TRUE(s.snapshotFiles().empty());
    EXPECT_EQ(s.memory().entries.front().snapshot, std::nullopt);
}

TEST(RegionRecall, TheKeysStartAtTheOldestOrTheNewestAndWrapAround) {
    Recalling s;
    for (const ScreenshotRect& region : {kThird, kSecond, kFirst}) {
        s.confirm(region);
    }
    s.open();
    EXPECT_TRUE(s.controller->handleKey(kTypedComma));
    EXPECT_EQ(s.selection(), kThird);
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::annotating);

    s.open();
    EXPECT_TRUE(s.controller->handleKey(kTypedPeriod));
    EXPECT_EQ(s.selection(), kFirst);
    const std::vector<ScreenshotRect> steps{kSecond, kThird, kFirst};
    for (const ScreenshotRect& expected : steps) {
        EXPECT_TRUE(s.controller->handleKey(kTypedPeriod));
        EXPECT_EQ(s.selection(), expected);
    }
    // A recalled region is edited in place: it neither moves to the front nor adds one.
    EXPECT_EQ(s.memory().regions(), (std::vector<ScreenshotRect>{kFirst, kSecond, kThird}));
}

TEST(RegionRecall, ARecallClearsRecognitionAndOpensItForACaptureStartedForText) {
    Recalling s;
    s.confirm(kSecond);
    s.annotate(kFirst);
    s.controller->toggleOCR();
    ASSERT_TRUE(s.recognizer->complete(FakeTextRecognizer::resultFor("Hello")));
    s.executor->drain();
    s.controller->closeOCR();
    ASSERT_TRUE(s.controller->recognition()->result());
    EXPECT_TRUE(s.controller->handleKey(kTypedComma));
    EXPECT_EQ(s.controller->recognition()->result(), std::nullopt);
    EXPECT_EQ(s.controller->recognition()->state(), ScreenshotOCRState::idle());

    s.controller->cancel();
    s.controller->start(true);
    s.grabber->answer(Session::image());
    EXPECT_TRUE(s.controller->handleKey(kTypedComma));
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::annotating);
    EXPECT_TRUE(s.controller->recognition()->presented());
    EXPECT_EQ(s.recognizer->callCount(), 2U);
}

TEST(RegionRecall, WithNothingRememberedTheKeysSaySo) {
    Recalling s;
    s.open();
    EXPECT_TRUE(s.controller->handleKey(kTypedComma));
    EXPECT_EQ(s.status(), "暂无历史截图区域");
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::selecting);
}

TEST(RegionRecall, ARecallRightAfterConfirmingUsesTheScreenInMemory) {
    Recalling s;
    s.keepScreens();
    s.annotate(kFirst);
    ASSERT_EQ(s.detached.size(), 1u) << "the screen's file is being written";
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::rectangle);
    s.drag({150, 350}, {250, 250});
    EXPECT_TRUE(s.controller->handleKey(kTypedComma));
    EXPECT_NE(s.status(), "正在还原屏幕…");
    EXPECT_EQ(s.detached.size(), 1u) << "only the write; nothing is read";
    EXPECT_EQ(s.selection(), kFirst);
    EXPECT_EQ(s.controller->document()->annotations().size(), 1u) << "the edit was written back before the recall";
    s.settle();
    EXPECT_EQ(s.snapshotFiles().size(), 1u);
    EXPECT_EQ(s.memory().entries.front().snapshot->annotations.size(), 1u);
}

TEST(RegionRecall, ARecallOntoAScreenOfAnotherSizeKeepsEditsInTheSnapshotsCoordinates) {
    Recalling s;
    s.keepScreens();
    QImage screen(3840, 2160, QImage::Format_RGB32);
    screen.fill(Qt::darkGreen);
    s.rememberScreen({400, 400, 800, 600}, {0, 0, 3840, 2160}, "GONE", screen);
    s.open();
    EXPECT_TRUE(s.controller->handleKey(kTypedComma));
    EXPECT_EQ(s.status(), "正在还原屏幕…");
    s.settle();

    EXPECT_EQ(s.selection(), (ScreenshotRect{200, 200, 400, 300}));
    EXPECT_EQ(s.controller->screenImage()->pixelColor(0, 0), QColor(Qt::darkGreen));
    EXPECT_EQ(s.controller->screenPreviewImage().deviceIndependentSize(), QSizeF(1920, 1080));
    EXPECT_EQ(s.status(), "");
    // The selection moved by its middle.
    s.drag({400, 350}, {410, 360});
    EXPECT_EQ(s.selection(), (ScreenshotRect{210, 210, 400, 300}));
    EXPECT_EQ(s.memory().entries.front().selection, (ScreenshotRect{420, 420, 800, 600}));
}

TEST(RegionRecall, OfTwoQuickRecallsOnlyTheSecondIsApplied) {
    Recalling s;
    s.keepScreens();
    s.rememberScreen(kFirst, {0, 0, 1920, 1080}, "UUID", Session::image());
    s.rememberScreen(kSecond, {0, 0, 1920, 1080}, "UUID", Session::image());
    s.open();
    EXPECT_TRUE(s.controller->handleKey(kTypedComma));
    EXPECT_TRUE(s.controller->handleKey({49, 0, " ", false})) << "other keys are swallowed meanwhile";
    s.controller->pointerDown({700, 700});
    s.controller->pointerDragged({800, 800});
    EXPECT_EQ(s.controller->selection()->draft(), std::nullopt) << "no selection is dragged out meanwhile";
    EXPECT_TRUE(s.controller->handleKey(kTypedComma));
    auto reads = std::exchange(s.detached, {});
    ASSERT_EQ(reads.size(), 2u);
    reads[0]();
    s.executor->drain();
    EXPECT_EQ(s.status(), "正在还原屏幕…");
    EXPECT_EQ(s.selection(), std::nullopt);
    reads[1]();
    s.executor->drain();
    EXPECT_EQ(s.selection(), kSecond);
}

TEST(RegionRecall, AMissingSnapshotFileFallsBackToTheBareRegion) {
    Recalling s;
    s.keepScreens();
    s.rememberScreen(kFirst, {0, 0, 1920, 1080}, "UUID", Session::image());
    fs::remove(s.folder() / s.snapshotName(0));
    s.open();
    EXPECT_TRUE(s.controller->handleKey(kTypedComma));
    s.settle();
    EXPECT_EQ(s.selection(), kFirst);
    EXPECT_EQ(s.status(), "屏幕快照不可用，已恢复选区");
    EXPECT_EQ(s.memory().entries.front().snapshot, std::nullopt);
}

TEST(RegionRecall, ARegionThatShrinksBelowFourPointsOnTheScreenIsNotRestored) {
    Recalling s;
    s.keepScreens();
    s.rememberScreen({100, 100, 6, 6}, {0, 0, 3840, 2160}, "GONE", Session::image(3840, 2160));
    s.open();
    EXPECT_TRUE(s.controller->handleKey(kTypedComma));
    s.settle();
    EXPECT_EQ(s.status(), "历史区域已超出当前屏幕");
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::selecting);
    EXPECT_EQ(s.selection(), std::nullopt);
}

TEST(RegionRecall, IsRefusedWhileSomethingIsBeingEditedOrOutsideSelectingAndAnnotating) {
    const std::pair<const char*, std::function<void(Recalling&)>> cases[] = {
        {"shape being drawn",
         [](Recalling& s) {
             s.controller->pointerDown({150, 350});
             s.controller->pointerDragged({250, 250});
         }},
        {"text box open",
         [](Recalling& s) {
             s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
             s.click({150, 350}, {150, 350});
         }},
        {"exporting", [](Recalling& s) { s.controller->exporter()->copy(); }},
    };
    for (const auto& [name, setUp] : cases) {
        SCOPED_TRACE(name);
        Recalling s;
        s.confirm(kSecond);
        s.annotate(kFirst);
        setUp(s);
        EXPECT_FALSE(s.controller->canRestoreRememberedRegion());
        s.controller->restoreRememberedRegion(-1);
        EXPECT_EQ(s.selection(), kFirst);
    }
}

// The session recalls a region whose mosaic cannot be sampled over a screen far too wide.
TEST(RegionRecall, AnOutputWhoseMosaicCannotBeSampledFailsAsAWhole) {
    const std::pair<const char*, std::function<void(Recalling&)>> outputs[] = {
        {"导出图片失败。", [](Recalling& s) { s.controller->exporter()->copy(); }},
        {"导出图片失败。", [](Recalling& s) { s.controller->exporter()->pin(); }},
        {"保存失败：无法生成图片，文件未写入。",
         [](Recalling& s) {
             s.controller->exporter()->save();
             s.dialogs->saves.back().answer(std::optional(s.support->path() / "shot.png"));
         }},
    };
    for (const auto& [text, output] : outputs) {
        SCOPED_TRACE(text);
        Recalling s;
        s.desktop->screenList = {screenAt(1, 0, 40'000'000, 1080)};
        s.grabber->screenList = {{s.desktop->screenList.front(), {}, 1}};
        s.keepScreens();
        s.rememberScreen({0, 0, 1920, 600}, {0, 0, 1920, 1080}, "UUID", Session::image(), {quarterMosaic()});
        s.open();
        EXPECT_TRUE(s.controller->handleKey(kTypedComma));
        s.settle();
        ASSERT_EQ(s.controller->document()->annotations().size(), 1u);
        output(s);
        s.settle();
        EXPECT_EQ(s.status(), text);
        EXPECT_EQ(s.controller->phase(), CaptureInteractionState::annotating);
        EXPECT_FALSE(s.pasteboard->data(PasteboardTypes::png));
        EXPECT_TRUE(s.pins->pinned.empty());
        EXPECT_FALSE(fs::exists(s.support->path() / "shot.png"));
    }
}

} // namespace
} // namespace tavrilune::testing
