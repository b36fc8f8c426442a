#include "app/capture/session/ScreenshotExport.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "app/capture/session/CaptureSessionHost.h"
#include "app/platform/fake/FakeFileDialogs.h"
#include "core/support/fake/ManualExecutor.h"
#include "tests/app/capture/session/CaptureSessionFakes.h"
#include "tests/app/shell/delegate/FakePinBoard.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

// An export over a session of its own making: a 400 × 300 grey screen with a 40 × 30
// selection, annotating with the overlay up. Renders wait in `detached`, their answers in
// `executor`.
struct Exporter final : CaptureSessionHost {
    CallLog calls = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<FakePanel> panel = std::make_shared<FakePanel>(calls);
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    std::shared_ptr<FakePinBoard> pins = std::make_shared<FakePinBoard>();
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::vector<std::function<void()>> detached;
    std::vector<std::pair<DiagnosticLogLevel, std::string>> lines;

    CaptureInteractionState currentPhase = CaptureInteractionState::annotating;
    std::vector<std::string> said;
    int persisted = 0;
    int ended = 0;
    bool overlayShown = true;
    ScreenshotRect selection{100, 100, 40, 30};
    std::unique_ptr<ScreenshotExport> exporter;

    explicit Exporter(ScreenshotExport::Render render = nullptr) {
        desktop->screenList = {{1, {0, 0, 400, 300}, {0, 0, 400, 300}, 1}};
        ScreenshotExport::Dependencies deps{
            {nullptr, pins, dialogs, nullptr, nullptr, nullptr},
            desktop,
            panel,
            [this](std::function<void()> job) { detached.push_back(std::move(job)); },
            executor,
            [this](DiagnosticLogLevel level, std::string_view line) { lines.emplace_back(level, std::string(line)); },
            std::move(render)};
        exporter = std::make_unique<ScreenshotExport>(std::move(deps), *this);
    }

    CaptureInteractionState phase() const override { return currentPhase; }
    void setPhase(CaptureInteractionState next) override { currentPhase = next; }
    std::optional<ScreenshotRect> selectionRect() const override { return selection; }
    void setStatusMessage(std::optional<std::string> message) override { said.push_back(message.value_or("")); }
    std::optional<ScreenshotRenderSnapshot> currentRenderSnapshot(std::optional<ScreenshotStyle> style) const override {
        QImage screen(400, 300, QImage::Format_RGB32);
        screen.fill(Qt::gray);
        return ScreenshotRenderSnapshot{
            screen, {0, 0, 400, 300}, selection, {}, style.value_or(ScreenshotStyle::defaults())};
    }
    ScreenshotStyle currentSessionStyle() const override { return ScreenshotStyle::defaults(); }
    ScreenshotStyle settingsScreenshotStyle() const override { return ScreenshotStyle::defaults(); }
    void persistSessionStyle() override { ++persisted; }
    void persistActiveRegionState() override {}
    bool commitTextDraft() override { return true; }
    bool hasMarkedText() const override { return false; }
    bool isOCRPresented() const override { return false; }
    void closeOCR() override {}
    Uuid newID() const override { return Uuid(); }
    std::optional<QImage> makeMosaicPreview(double) const override { return std::nullopt; }
    void tearDownSession() override { ++ended; }
    bool isOverlayShown() const override { return overlayShown; }

    void settle() {
        for (auto& job : std::exchange(detached, {})) {
            job();
        }
        executor->drain();
    }
    // Opens the save dialog and chooses a file in it.
    void saveTo(const fs::path& path) {
        exporter->save();
        ASSERT_EQ(dialogs->saves.size(), 1u);
        dialogs->saves.back().answer(std::optional(path));
    }
};

TEST(ScreenshotExport, ARenderThatThrowsIsLoggedOnceAndTheSessionReturnsToAnnotating) {
    struct Case {
        const char* name;
        std::function<void(Exporter&)> start;
        const char* message;
    };
    const Case cases[] = {
        {"copy", [](Exporter& e) { e.exporter->copy(); }, ScreenshotExport::exportFailedText},
        {"pin", [](Exporter& e) { e.exporter->pin(); }, ScreenshotExport::exportFailedText},
        {"save", [](Exporter& e) { e.saveTo("/nonexistent/shot.png"); }, "保存失败：无法生成图片，文件未写入。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exporter e([](const ScreenshotRenderSnapshot&) -> std::optional<ScreenshotExport::PNGBytes> {
            throw std::bad_alloc();
        });
        c.start(e);
        EXPECT_EQ(e.currentPhase, CaptureInteractionState::exporting);
        e.settle();
        EXPECT_EQ(e.currentPhase, CaptureInteractionState::annotating);
        ASSERT_FALSE(e.said.empty());
        EXPECT_EQ(e.said.back(), c.message);
        ASSERT_EQ(e.lines.size(), 1u);
        EXPECT_EQ(e.lines[0].first, DiagnosticLogLevel::error);
        EXPECT_NE(e.lines[0].second.find("std::bad_alloc"), std::string::npos) << e.lines[0].second;
        EXPECT_EQ(e.ended, 0);
        EXPECT_EQ(e.persisted, 0);
        EXPECT_TRUE(e.pins->pinned.empty());
    }
}

TEST(ScreenshotExport, TheSessionsEndDropsTheRenderUnderWayAndTheOpenDialog) {
    Exporter e;
    e.exporter->copy();
    e.exporter->endSession();
    e.settle();
    EXPECT_EQ(e.currentPhase, CaptureInteractionState::exporting) << "the dropped answer changes nothing";
    EXPECT_EQ(e.ended, 0);

    e.currentPhase = CaptureInteractionState::annotating;
    e.exporter->save();
    ASSERT_TRUE(e.exporter->hasSaveDialog());
    EXPECT_TRUE(e.exporter->lowersOverlay());
    EXPECT_EQ(e.calls->back(), "panel.lowered");
    EXPECT_TRUE(e.exporter->endSession()) << "the overlay's level comes back with the next session";
    EXPECT_FALSE(e.exporter->hasSaveDialog());
    EXPECT_TRUE(e.dialogs->saves[0].wasRejected);
    e.dialogs->saves[0].completion(std::optional(fs::path("/nonexistent/late.png")));
    EXPECT_TRUE(e.detached.empty()) << "a rejected dialog's late answer renders nothing";
    EXPECT_FALSE(e.exporter->endSession());
}

} // namespace
} // namespace tavrilune::testing
