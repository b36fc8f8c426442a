#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/panels/dropdown/MenuBarDropdownModel.h"
#include "app/panels/dropdown/MenuBarDropdownSession.h"
#include "app/platform/fake/FakeRecordPinning.h"
#include "app/platform/fake/FakeUrlOpener.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "core/clipboard/fake/FakePasteboard.h"
#include "core/support/CancellationError.h"
#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {

// Page requests that wait until the test answers them, in the order they came.
class HeldPageFetches {
public:
    struct Request {
        HistoryQuery query;
        std::stop_token stop;
        PersistenceCompletion<HistoryPage> done;
    };

    MenuBarDropdownModel::PageFetcher fetcher() {
        return [this](HistoryQuery query, std::stop_token stop, PersistenceCompletion<HistoryPage> done) {
            asked.push_back(query);
            waiting.push_back(Request{std::move(query), std::move(stop), std::move(done)});
        };
    }

    // Answers the request at `index` of those still waiting.
    void answer(std::size_t index, HistoryPage page) {
        Request request = take(index);
        request.done(PersistenceResult<HistoryPage>::success(std::move(page)));
    }
    void fail(std::size_t index, std::exception_ptr error) {
        Request request = take(index);
        request.done(PersistenceResult<HistoryPage>::failure(std::move(error)));
    }
    // Answers the oldest request from a store of `total` text records, record n being
    // the n-th newest.
    void answerFromStore(std::uint64_t total) {
        const HistoryQuery query = waiting.front().query;
        answer(0, pageOf(query, total));
    }
    // Lets go of every request as a cancelled one, so that no load stays suspended.
    void cancelAll() {
        while (!waiting.empty()) {
            fail(0, std::make_exception_ptr(CancellationError()));
        }
    }

    static HistoryPage pageOf(const HistoryQuery& query, std::uint64_t total) {
        const std::uint64_t start = query.cursor ? static_cast<std::uint64_t>(query.cursor->matchedOffset) : 0;
        HistoryPage page;
        page.query = query;
        page.totalCount = static_cast<std::int64_t>(total);
        const std::uint64_t end = std::min<std::uint64_t>(total, start + static_cast<std::uint64_t>(query.limit));
        for (std::uint64_t n = start + 1; n <= end; ++n) {
            page.records.push_back(textRecord(n, -static_cast<double>(n)));
        }
        page.hasMore = end < total;
        if (page.hasMore) {
            page.nextCursor = HistoryCursor{page.records.back().createdAt, page.records.back().id,
                                            static_cast<std::int64_t>(end), std::nullopt};
        }
        return page;
    }

    std::vector<HistoryQuery> asked;
    std::vector<Request> waiting;

private:
    Request take(std::size_t index) {
        Request request = std::move(waiting.at(index));
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(index));
        return request;
    }
};

// Runs the action entry of that title; a failure when there is none.
inline void choose(const std::vector<HistoryMenuEntry>& entries, const std::string& title) {
    for (const HistoryMenuEntry& entry : entries) {
        if (entry.title == title) {
            std::get<HistoryMenuEntry::Action>(entry.kind).run();
            return;
        }
    }
    ADD_FAILURE() << "no entry " << title;
}

// A store on SQLite with the dropdown's model over it, the session its controller would
// own and the shell's callbacks counted.
class DropdownFixture : public AppStateFixture {
protected:
    ~DropdownFixture() override {
        fetches.cancelAll();
        model.reset();
    }

    // With `held` the model's page requests wait for the test; otherwise they go to the
    // store. With `shown` the view has shown once, as its lists load only from then on.
    // The store is an empty SQLite file unless the test chose its records first.
    MenuBarDropdownModel& makeModel(bool held = true, bool shown = true) {
        if (!state->databasePersistence().isUsingSQLite()) {
            useSQLiteBackend();
        }
        MenuBarDropdownCallbacks callbacks{
            [this](const ClipboardRecord& record) { pasted.push_back(record.id); },
            [this] { ++settingsOpened; },
            [this] { ++closes; },
        };
        model = std::make_unique<MenuBarDropdownModel>(
            MenuBarDropdownModel::Dependencies{*state, session, scheduler, clock,
                                               held ? fetches.fetcher() : MenuBarDropdownModel::PageFetcher{},
                                               &clipboard, files, pinning, urls, createQRCode},
            std::move(callbacks));
        if (shown) {
            model->panelVisibilityChanged(true);
        }
        return *model;
    }

    // Answers the reload's three first pages: no favourites, `texts` text records and no
    // images.
    void answerReload(std::uint64_t texts) {
        fetches.answerFromStore(0);
        fetches.answerFromStore(texts);
        fetches.answerFromStore(0);
    }

    static std::vector<Uuid> recordIDs(const PagedRecords& page) { return idsOf(page.records); }

    // The record menu's QR maker; the store's own while empty.
    std::function<QRCodeRecord(const ClipboardRecord&, const std::string&)> createQRCode;
    MenuBarDropdownSession session;
    HeldPageFetches fetches;
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeRecordPinning> pinning = std::make_shared<FakeRecordPinning>();
    std::shared_ptr<FakeUrlOpener> urls = std::make_shared<FakeUrlOpener>();
    ClipboardCoordinator clipboard{
        ClipboardCoordinator::Dependencies{pasteboard, std::make_shared<FakeWindowServer>(), scheduler, clock, files},
        std::nullopt, [](DiagnosticLogLevel, std::string_view) {}};
    std::vector<Uuid> pasted;
    int settingsOpened = 0;
    int closes = 0;
    std::unique_ptr<MenuBarDropdownModel> model;
};

} // namespace tavrilune::testing
