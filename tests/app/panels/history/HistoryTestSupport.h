#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/panels/history/HistoryPanelStoreForwarding.h"
#include "app/panels/history/HistoryPanelViewModel.h"
#include "app/platform/fake/FakeUrlOpener.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "core/clipboard/fake/FakePasteboard.h"
#include "tests/app/state/AppStateTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"
#include "tests/support/ListChanges.h"

namespace tavrilune::testing {

// A history panel's model on a real store (SQLite in a temporary folder), driven the
// way a panel drives it through the shared forwarding, with the clipboard on a fake
// pasteboard and every paste recorded.
class HistoryModelFixture : public AppStateFixture {
protected:
    HistoryModelFixture() {
        clipboard = std::make_unique<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{pasteboard, windowServer, scheduler, clock, files}, std::nullopt,
            [](DiagnosticLogLevel, std::string_view) {});
    }

    ~HistoryModelFixture() override {
        forwarding.reset();
        model.reset();
    }

    // The store holds `records` and shows its first page.
    void showFirstPage(const std::vector<ClipboardRecord>& records) {
        useSQLiteBackend(records);
        (void)state->refreshHistoryPage(std::nullopt);
        settle();
    }

    // The store holds `records` and shows its first page; the panel's view comes on screen.
    void start(const std::vector<ClipboardRecord>& records) {
        showFirstPage(records);
        HistoryPanelViewModel::Callbacks callbacks;
        callbacks.onPaste = [this](const ClipboardRecord& record) { pasted.push_back(record); };
        if (withDerivedPaste) {
            callbacks.onPasteDerived = [this](const ClipboardRecord& record) { derived.push_back(record); };
        }
        model = std::make_unique<HistoryPanelViewModel>(*state, modelServices(), std::move(callbacks));
        forwarding = std::make_unique<HistoryPanelStoreForwarding>(*state, *model);
        forwarding->viewAppeared();
        settle();
    }

    HistoryPanelViewModel::Services modelServices() {
        return {scheduler, clock, Calendar("Asia/Shanghai"), *clipboard, files, urlOpener};
    }

    // The cards as their keys' ids: r1, g2, t3...
    std::vector<HistoryPanelItemID> shownIDs() const {
        std::vector<HistoryPanelItemID> ids;
        for (const HistoryPanelItem& item : model->displayedItems()) {
            ids.push_back(item.id());
        }
        return ids;
    }

    HistoryPanelItem shown(std::size_t index) const { return model->displayedItems().at(index); }

    std::optional<ClipboardGroup> createFolder(std::string name, std::vector<Uuid> members) {
        auto created = started(state->createGroup(std::move(name), 0, std::move(members), false));
        settle();
        return created->value_or(std::nullopt);
    }

    bool withDerivedPaste = true;
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeWindowServer> windowServer = std::make_shared<FakeWindowServer>();
    std::shared_ptr<FakeUrlOpener> urlOpener = std::make_shared<FakeUrlOpener>();
    std::unique_ptr<ClipboardCoordinator> clipboard;
    std::vector<ClipboardRecord> pasted;
    std::vector<ClipboardRecord> derived;
    std::unique_ptr<HistoryPanelViewModel> model;
    std::unique_ptr<HistoryPanelStoreForwarding> forwarding;
};

// A text record whose text is `text`, made `n` seconds before the test clock's start.
inline ClipboardRecord named(std::uint64_t n, const std::string& text) {
    return testing::recordFixture(uuid(n), ClipboardKind::text, text, text, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt, at(-static_cast<double>(n)));
}

inline KeyEvent key(std::uint32_t code, std::uint32_t modifiers = 0) { return KeyEvent{code, modifiers, {}, false}; }

} // namespace tavrilune::testing
