#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "app/panels/clothesline/ClotheslinePanelContent.h"
#include "app/panels/clothesline/ClotheslinePanelController.h"
#include "app/platform/fake/FakeDragOut.h"
#include "app/platform/fake/FakeKeySynthesizer.h"
#include "app/platform/fake/FakeWindowList.h"
#include "core/model/HistoryLayout.h"
#include "tests/app/panels/history/HistoryPanelViewTestSupport.h"

namespace tavrilune::testing {

// The clothesline panel's controller over a real store, as the shell builds it. Every
// call to the shell lands in `events` in order ("autoHide:1", "dragWindow:0", "close"
// ...), and the latest drag recovery is kept for the test to run.
class ClotheslinePanelFixture : public HistoryPanelFixture {
protected:
    ~ClotheslinePanelFixture() override { clothesline.reset(); }

    // The store holds `records` and shows its first page; the panel's view comes on screen.
    void startClothesline(const std::vector<ClipboardRecord>& records) {
        showFirstPage(records);
        makeClothesline();
    }

    // A new controller whose view comes on screen.
    void makeClothesline() {
        clothesline.reset();
        clothesline = std::make_unique<ClotheslinePanelController>(dependencies(), clotheslineCallbacks(), drop());
        clothesline->viewAppeared();
        settle();
    }

    ClotheslinePanelController::DropServices drop() {
        return ClotheslinePanelController::DropServices{dragOut,
                                                        windowList,
                                                        windowServer,
                                                        pasteController,
                                                        [this] { return pointer; },
                                                        [this](const ClipboardRecord&) { return pinImage; },
                                                        ownProcess,
                                                        std::string(ownIdentifier)};
    }

    ClotheslinePanelCallbacks clotheslineCallbacks() {
        ClotheslinePanelCallbacks result{
            callbacks(), [this] { return fallbackTarget; }, [this](bool dragging) { note("dragWindow", dragging); },
            [this](std::function<void()> recovery) { dragRecovery = std::move(recovery); }};
        result.history.onAutoHideSuspensionChange = [this](bool suspended) {
            suspensions.push_back(suspended);
            note("autoHide", suspended);
        };
        result.history.onClose = [this] {
            ++closes;
            events.push_back("close");
        };
        return result;
    }

    void note(const std::string& name, bool value) { events.push_back(name + ":" + (value ? "1" : "0")); }

    HistoryPanelViewModel& cm() { return *clothesline->model(); }
    HistoryPanelItem shownItem(std::size_t index) { return cm().displayedItems().at(index); }

    static constexpr std::int32_t ownProcess = 4242;
    static constexpr std::string_view ownIdentifier = "local.tavrilune";

    std::shared_ptr<FakeDragOut> dragOut = std::make_shared<FakeDragOut>();
    std::shared_ptr<FakeWindowList> windowList = std::make_shared<FakeWindowList>();
    std::shared_ptr<FakeKeySynthesizer> keys = std::make_shared<FakeKeySynthesizer>();
    std::shared_ptr<PasteController> pasteController = std::make_shared<PasteController>(
        *clipboard, PasteController::Dependencies{windowServer, keys, scheduler, clock}, std::string(ownIdentifier),
        [](DiagnosticLogLevel, std::string_view) {});
    PanelPoint pointer{500, 100};
    std::optional<QImage> pinImage;
    std::unique_ptr<ClotheslinePanelController> clothesline;
    std::optional<RunningApplication> fallbackTarget;
    std::function<void()> dragRecovery;
    std::vector<std::string> events;
};

// The clothesline panel's view in a window as wide as a screen and as tall as the panel,
// over a window of another program (`beneath`).
class ClotheslinePanelViewFixture : public OffscreenPanelView<ClotheslinePanelFixture> {
protected:
    static constexpr int panelHeight = static_cast<int>(ClotheslineLayout::requiredHeight);
    // The colour of the window under the panel in the renders: a desktop's slate.
    static inline const QColor beneath{90, 110, 130};

    void showPanel(const std::vector<ClipboardRecord>& records, QSize size = {1920, panelHeight}) {
        shown = host<ClotheslinePanelController>(
            records,
            [this] { return ClotheslinePanelContent::make(engine, dependencies(), clotheslineCallbacks(), drop()); },
            size, beneath);
        ASSERT_TRUE(shown);
    }

    HistoryPanelViewModel& shownModel() { return *shown->model(); }
    std::vector<ClotheslineHitRegion> regions() {
        settle();
        QCoreApplication::processEvents();
        return ClotheslineHitRegions::collect(*root);
    }

    ClotheslinePanelController* shown = nullptr;
};

} // namespace tavrilune::testing
