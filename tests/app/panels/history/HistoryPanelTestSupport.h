#pragma once

#include <memory>
#include <vector>

#include "app/panels/history/HistoryPanelController.h"
#include "tests/app/panels/history/HistoryTestSupport.h"

namespace tavrilune::testing {

// The card panel's controller over a real store, as the shell builds it, with every call
// to the shell, every pin and every menu recorded.
class HistoryPanelFixture : public HistoryModelFixture {
protected:
    struct ShownMenu {
        std::vector<HistoryMenuEntry> entries;
        HistoryMenuPresenter::Style style;
    };

    ~HistoryPanelFixture() override { panel.reset(); }

    // The store holds `records` and shows its first page; the panel's view comes on screen.
    void startPanel(const std::vector<ClipboardRecord>& records) {
        showFirstPage(records);
        panel = std::make_unique<HistoryPanelController>(dependencies(), callbacks());
        panel->viewAppeared();
        settle();
    }

    HistoryPanelController::Dependencies dependencies() {
        return HistoryPanelController::Dependencies{
            *state, modelServices(),
            [this](const ClipboardRecord& record) {
                pinned.push_back(record);
                return pinSucceeds;
            },
            [this](const std::vector<HistoryMenuEntry>& entries, HistoryMenuPresenter::Style style) {
                menus.push_back(ShownMenu{entries, style});
            }};
    }

    HistoryPanelController::Callbacks callbacks() {
        HistoryPanelController::Callbacks callbacks;
        callbacks.onPaste = [this](const ClipboardRecord& record) { pasted.push_back(record); };
        callbacks.onPasteDerived = [this](const ClipboardRecord& record) { derived.push_back(record); };
        callbacks.onViewTodos = [this] { ++todoViews; };
        callbacks.onOpenCollage = [this] { ++collageOpenings; };
        callbacks.onOpenSettings = [this] { ++settingsOpenings; };
        callbacks.onClose = [this] { ++closes; };
        callbacks.onAutoHideSuspensionChange = [this](bool suspended) { suspensions.push_back(suspended); };
        return callbacks;
    }

    HistoryPanelViewModel& vm() { return *panel->model(); }

    std::unique_ptr<HistoryPanelController> panel;
    bool pinSucceeds = true;
    std::vector<ClipboardRecord> pinned;
    std::vector<ShownMenu> menus;
    int todoViews = 0;
    int collageOpenings = 0;
    int settingsOpenings = 0;
    int closes = 0;
    std::vector<bool> suspensions;
};

} // namespace tavrilune::testing
