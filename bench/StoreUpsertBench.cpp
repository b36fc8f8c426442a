// Capturing one record into a full history: the duplicate lookup, the per-item checks,
// the write, the history budget over every record (one eviction each time, by record
// count) and the removal of the evicted image file. Half the records are images with a
// real file each; a few are favourites.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench/RecordGenerator.h"
#include "core/history/FuzzySearch.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/Text.h"
#include "core/support/Uuid.h"
#include "core/support/fake/ManualClock.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using bench::pngBytes;

constexpr const char* kWords[] = {
    "the",    "and",    "meeting", "report", "budget", "please", "review", "attached", "tomorrow", "server",
    "deploy", "config", "error",   "value",  "return", "string", "memory", "window",   "layout",   "你好",
    "会议",   "报告",   "预算",    "附件",   "明天",   "服务器", "部署",   "配置",     "错误",     "Café",
};

class History {
public:
    History(std::int64_t recordCount, std::uint32_t seed) : random_(seed) {
        char pattern[] = "/tmp/tavrilune-upsert-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        folder_ = pattern;
        fs::create_directories(folder_ / "Images");
        store_ = std::make_unique<SQLiteDatabaseStore>(folder_ / "database.sqlite3", folder_ / "Images",
                                                       folder_ / "QRCodes", fileSystem_, clock_, uuids_);
        store_->open();
        fill(recordCount);
        store_->ensureBackupIfNeeded();
    }

    ~History() {
        store_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    SQLiteDatabaseStore& store() { return *store_; }

    // The next capture, one second after the previous one: a text or an image whose file
    // is written here, outside the timed part.
    ClipboardRecord nextCapture() {
        clock_.advance(1);
        ClipboardRecord record;
        record.id = uuids_.next();
        record.createdAt = clock_.now();
        record.contentHash = fmt::format("capture-{}", ++captures_);
        if (captures_ % 2 == 0) {
            record.kind = ClipboardKind::image;
            record.preview = "图片";
            record.imagePath = writeImage();
        } else {
            record.kind = ClipboardKind::text;
            record.text = text();
            record.preview = record.text->substr(0, 40);
        }
        return record;
    }

private:
    // Rows go in directly, in one transaction: the capture path is what is measured.
    // Favourites come on top of `recordCount`, since the record limit does not count them.
    void fill(std::int64_t recordCount) {
        const double span = 29 * 86400.0;
        const Date start = clock_.now().addingSeconds(-span);
        const std::int64_t rowCount = recordCount + recordCount / 100;
        store_->transaction([&] {
            for (std::int64_t index = 0; index < rowCount; ++index) {
                const Date created = start.addingSeconds(span * static_cast<double>(index) / rowCount);
                const bool image = index % 2 == 0;
                const std::string body = image ? std::string() : text();
                std::optional<std::string> path;
                std::int64_t imageBytes = 0;
                if (image) {
                    path = writeImage();
                    imageBytes = static_cast<std::int64_t>(fs::file_size(folder_ / "Images" / *path));
                }
                const bool favourite = index % 101 == 50;
                store_->execute(
                    "INSERT INTO clipboard_records(id,kind,preview,text,url_string,image_path,source_name,"
                    "source_bundle,content_hash,created_at,last_used_at,text_bytes,image_bytes,search_text,"
                    "favorited_at) VALUES(?,?,?,?,NULL,?,NULL,NULL,?,?,NULL,?,?,?,?)",
                    {SQLiteBinding::text(uuids_.next().uuidString()), SQLiteBinding::text(image ? "image" : "text"),
                     SQLiteBinding::text(image ? "图片" : body.substr(0, 40)),
                     SQLiteBinding::optionalText(image ? std::nullopt : std::optional(body)),
                     SQLiteBinding::optionalText(path), SQLiteBinding::text(fmt::format("seed-{}", index)),
                     SQLiteBinding::doubleValue(created.secondsSince1970),
                     SQLiteBinding::int64(static_cast<std::int64_t>(body.size())), SQLiteBinding::int64(imageBytes),
                     SQLiteBinding::text(Text::lowercased(FuzzySearch::normalize(image ? "图片" : body))),
                     SQLiteBinding::optionalDouble(favourite ? std::optional(created.secondsSince1970)
                                                             : std::nullopt)});
            }
        });
    }

    std::string text() {
        const std::size_t roll = random_() % 100;
        const std::size_t length = roll < 50   ? 5 + random_() % 55
                                   : roll < 85 ? 60 + random_() % 540
                                               : 600 + random_() % 3500;
        std::string result;
        while (result.size() < length) {
            result += kWords[random_() % std::size(kWords)];
            result += ' ';
        }
        return result;
    }

    std::string writeImage() {
        const std::string name = fmt::format("{}.png", uuids_.next().uuidString());
        std::ofstream(folder_ / "Images" / name, std::ios::binary)
            << pngBytes(400 + random_() % 2000, 300 + random_() % 1500, 200 + random_() % 800);
        return name;
    }

    fs::path folder_;
    PosixFileSystem fileSystem_;
    ManualClock clock_;
    RandomUuidSource uuids_;
    std::mt19937 random_;
    std::unique_ptr<SQLiteDatabaseStore> store_;
    std::int64_t captures_ = 0;
};

// Arg: the history size, which is also the record limit.
void StoreUpsertWithBudget(benchmark::State& state) {
    const std::int64_t size = state.range(0);
    History history(size, 42);
    ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
    limits.maximumRecordCount = size;

    // The first capture after opening reads every record; later ones reuse what it read.
    const ClipboardRecord first = history.nextCapture();
    const auto firstStart = std::chrono::steady_clock::now();
    history.store().upsertRecord(first, limits);
    const double firstSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - firstStart).count();

    std::vector<double> seconds;
    std::int64_t evicted = 0;
    for (auto _ : state) {
        const ClipboardRecord record = history.nextCapture();
        const auto start = std::chrono::steady_clock::now();
        const HistoryCleanupPreview preview = history.store().upsertRecord(record, limits);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
        evicted += preview.recordCount;
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds.empty() ? 0 : seconds[seconds.size() / 2] * 1000;
    state.counters["first_ms"] = firstSeconds * 1000;
    state.counters["evicted_per_insert"] = seconds.empty() ? 0 : static_cast<double>(evicted) / seconds.size();
}

BENCHMARK(StoreUpsertWithBudget)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavrilune
