// History pages of the SQLite store on databases of realistic records: mixed kinds,
// texts from a few bytes to a few KiB in English and Chinese, a few favourites, runs of
// equal creation dates. About 1% of the records contain the word searched for.

#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench/BenchmarkDatabase.h"
#include "core/history/FuzzySearch.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/CancellationError.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/Text.h"
#include "core/support/Uuid.h"

namespace tavrilune {
namespace {

using bench::BenchmarkDatabase;
using bench::kSearchWord;

BenchmarkDatabase& database(std::size_t count) {
    static std::map<std::size_t, std::unique_ptr<BenchmarkDatabase>> databases;
    auto& entry = databases[count];
    if (!entry) {
        entry = std::make_unique<BenchmarkDatabase>(count);
    }
    return *entry;
}

HistoryQuery searchQuery() {
    HistoryQuery query;
    query.query = std::string(kSearchWord);
    query.limit = 200;
    return query;
}

void StoreKeysetPage(benchmark::State& state) {
    BenchmarkDatabase& data = database(static_cast<std::size_t>(state.range(0)));
    HistoryQuery query;
    query.limit = 200;
    query.cursor = data.cursorNearEnd(300);
    for (auto _ : state) {
        const HistoryPage page = data.store().fetchHistoryPage(query);
        benchmark::DoNotOptimize(page.records.data());
        if (page.records.size() != 200) {
            state.SkipWithError("short page");
        }
    }
}
BENCHMARK(StoreKeysetPage)->Arg(100'000)->Unit(benchmark::kMillisecond);

void StoreKeysetTextAndLinkPage(benchmark::State& state) {
    BenchmarkDatabase& data = database(static_cast<std::size_t>(state.range(0)));
    HistoryQuery query;
    query.kind = HistoryQuery::Kind::textAndLink;
    query.limit = 200;
    query.cursor = data.cursorNearEnd(600);
    for (auto _ : state) {
        const HistoryPage page = data.store().fetchHistoryPage(query);
        benchmark::DoNotOptimize(page.records.data());
    }
}
BENCHMARK(StoreKeysetTextAndLinkPage)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A first page whose filter differs from the page before, so that its total is counted
// afresh rather than remembered from the previous page of the same filter.
void StoreKeysetPageNewFilter(benchmark::State& state) {
    BenchmarkDatabase& data = database(static_cast<std::size_t>(state.range(0)));
    HistoryQuery queries[2];
    queries[0].limit = 200;
    queries[1].limit = 200;
    queries[1].kind = HistoryQuery::Kind::text;
    std::size_t next = 0;
    for (auto _ : state) {
        const HistoryPage page = data.store().fetchHistoryPage(queries[next]);
        benchmark::DoNotOptimize(page.records.data());
        next = 1 - next;
    }
}
BENCHMARK(StoreKeysetPageNewFilter)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The history totals, read again after every first page: 15% of the records are images
// whose sizes count once per file.
void StoreUsage(benchmark::State& state) {
    BenchmarkDatabase& data = database(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(data.store().fetchUsage());
    }
}
BENCHMARK(StoreUsage)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Searches as the program does once the search keys are read. The store keeps the
// ranking of its latest search, so the texts alternate, as they do when someone types,
// and every search ranks anew.
void searchRepeatedly(benchmark::State& state, BenchmarkDatabase& data, const HistoryQuery& query,
                      const std::string& otherText) {
    data.store().prepareSearchKeys();
    HistoryQuery other = query;
    other.query = otherText;
    bool useOther = false;
    std::int64_t matches = 0;
    for (auto _ : state) {
        useOther = !useOther;
        const HistoryPage page = data.store().fetchHistoryPage(useOther ? other : query);
        benchmark::DoNotOptimize(page.records.data());
        matches = page.totalCount;
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["keyTable_MB"] = static_cast<double>(data.store().searchKeyMemoryBytes()) / (1 << 20);
}

void StoreFuzzyPage(benchmark::State& state) {
    const HistoryQuery query = searchQuery();
    searchRepeatedly(state, database(static_cast<std::size_t>(state.range(0))), query,
                     query.query.substr(0, query.query.size() - 1));
}
BENCHMARK(StoreFuzzyPage)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The same searches with no search key in memory, each a pass over every record's key in
// the database: what a search costs before the keys are read.
void StoreFuzzyScanPage(benchmark::State& state) {
    BenchmarkDatabase& data = database(static_cast<std::size_t>(state.range(0)));
    data.store().close();
    data.store().open();
    HistoryQuery query = searchQuery();
    const std::string other = query.query.substr(0, query.query.size() - 1);
    bool useOther = false;
    for (auto _ : state) {
        useOther = !useOther;
        query.query = useOther ? other : std::string(kSearchWord);
        const HistoryPage page = data.store().fetchHistoryPage(query);
        benchmark::DoNotOptimize(page.records.data());
    }
    state.counters["keyTable_MB"] = static_cast<double>(data.store().searchKeyMemoryBytes()) / (1 << 20);
}
BENCHMARK(StoreFuzzyScanPage)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The dropdown's text tab searching for two common letters: most records match, so
// nearly every key is read and tested, the long ones among them from the database.
void StoreFuzzyCommonLettersPage(benchmark::State& state) {
    HistoryQuery query;
    query.query = "ab";
    query.kind = HistoryQuery::Kind::textAndLink;
    query.limit = 40;
    searchRepeatedly(state, database(static_cast<std::size_t>(state.range(0))), query, "ba");
}
BENCHMARK(StoreFuzzyCommonLettersPage)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Reading the search keys of every record, piece by piece, as the program does from the
// first keystroke of a search on (and again only when something it cannot follow changed
// the database). The file is opened anew each time, so its pages are read afresh, though
// from the system's cache.
void StoreSearchKeysRead(benchmark::State& state) {
    BenchmarkDatabase& data = database(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        data.store().close();
        data.store().open();
        state.ResumeTiming();
        data.store().prepareSearchKeys();
    }
    state.counters["keyTable_MB"] = static_cast<double>(data.store().searchKeyMemoryBytes()) / (1 << 20);
}
BENCHMARK(StoreSearchKeysRead)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The time from the moment a search is cancelled to the moment it returns. The search
// is the first after opening, before any search key is read, so it scans every record:
// the longest stretch a search has.
void StoreFuzzyCancellation(benchmark::State& state) {
    BenchmarkDatabase& data = database(static_cast<std::size_t>(state.range(0)));
    const HistoryQuery query = searchQuery();
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        data.store().close();
        data.store().open();
        std::atomic<bool> cancelled = false;
        std::atomic<Clock::rep> cancelledAt = 0;
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + state.iterations() % 20));
            cancelledAt = Clock::now().time_since_epoch().count();
            cancelled = true;
        });
        try {
            data.store().fetchHistoryPage(query, [&] { return cancelled.load(); });
        } catch (const CancellationError&) {
        }
        const Clock::time_point returned = Clock::now();
        canceller.join();
        if (!cancelled) {
            state.SkipWithError("finished before the cancellation");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(returned - Clock::time_point(Clock::duration(cancelledAt.load()))).count());
    }
}
BENCHMARK(StoreFuzzyCancellation)->Arg(100'000)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavrilune
