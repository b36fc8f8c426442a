#pragma once

// A SQLite history of realistic records for benchmarks: mixed kinds, texts from a few
// bytes to a few KiB in English and Chinese, a few favourites, runs of equal creation
// dates. About 1% of the records contain kSearchWord.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "bench/RecordGenerator.h"
#include "core/history/FuzzySearch.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/Text.h"
#include "core/support/Uuid.h"

namespace tavrilune::bench {

// The generator's word lists hold no q or x, so only the records given the word match it.
inline constexpr std::string_view kSearchWord = "quixotic";

// The first 240 code points; close enough to the real preview for timing reads.
inline std::string preview(const std::string& text) {
    std::size_t end = 0;
    for (int count = 0; end < text.size() && count < 240; ++count) {
        do {
            ++end;
        } while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
    }
    return text.substr(0, end);
}

inline std::string searchKey(const std::string& text) { return Text::lowercased(FuzzySearch::normalize(text)); }

// The shares of the generated history: images take `imagePercent` of the records after
// the texts and links, and each record is a favourite by `favoriteChance`.
struct RecordMix {
    std::size_t imagePercent = 15;
    double favoriteChance = 0.02;
};

// A store on a database of `count` records in a folder of its own, removed at exit.
class BenchmarkDatabase {
public:
    explicit BenchmarkDatabase(std::size_t count, RecordMix mix = {}) : mix_(mix) {
        char pattern[] = "/tmp/tavrilune-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        folder_ = pattern;
        store_ = std::make_unique<SQLiteDatabaseStore>(folder_ / "database.sqlite3", folder_ / "Images",
                                                       folder_ / "QRCodes", fileSystem_, clock_, uuids_);
        store_->open();
        fill(count);
    }
    ~BenchmarkDatabase() {
        store_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    SQLiteDatabaseStore& store() { return *store_; }
    const std::filesystem::path& folder() const { return folder_; }
    // Hands the open store over, e.g. to a persistence coordinator; this object must
    // outlive it, for the store uses its file system, clock and identifiers.
    std::unique_ptr<SQLiteDatabaseStore> takeStore() { return std::move(store_); }

    // The cursor a page ending `fromEnd` records before the oldest one would hand on.
    HistoryCursor cursorNearEnd(std::int64_t fromEnd) {
        const auto rows = store_->queryRows(
            "SELECT created_at, id FROM clipboard_records ORDER BY created_at DESC, id DESC LIMIT 1 OFFSET "
            "(SELECT COUNT(*) FROM clipboard_records) - ?",
            {SQLiteBinding::int64(fromEnd)});
        return HistoryCursor{rows.at(0).date(0), *Uuid::fromString(rows.at(0).text(1)), 0, std::nullopt};
    }

private:
    void fill(std::size_t count) {
        Generator generate(20240611);
        double date = 1'700'000'000;
        store_->transaction([&] {
            for (std::size_t i = 0; i < count; ++i) {
                // Every tenth record shares the date of the one before.
                if (i % 10 != 0) {
                    date += 1 + static_cast<double>(generate.below(600));
                }
                insert(generate, date);
            }
        });
    }

    void insert(Generator& generate, double date) {
        const std::size_t roll = generate.below(100);
        std::string kind = "text";
        std::optional<std::string> text;
        std::optional<std::string> url;
        std::optional<std::string> imagePath;
        std::string shown;
        std::int64_t imageBytes = 0;
        if (roll < 60) {
            text = generate.text();
            if (generate.chance(0.013)) {
                *text += fmt::format(" {} ", kSearchWord);
            }
            shown = *text;
        } else if (roll < 75) {
            kind = "link";
            url = generate.link();
            if (generate.chance(0.013)) {
                *url += fmt::format("&q={}", kSearchWord);
            }
            text = url;
            shown = *url;
        } else if (roll < 75 + mix_.imagePercent) {
            kind = "image";
            imagePath = generate.uuid().uuidString() + ".png";
            imageBytes = 20'000 + static_cast<std::int64_t>(generate.below(2'000'000));
            shown = fmt::format("图片 {}×{}", 200 + generate.below(3000), 200 + generate.below(2000));
        } else {
            kind = "file";
            text = generate.files();
            shown = *text;
        }
        const std::optional<std::string> source =
            generate.chance(0.9) ? std::optional<std::string>(kSources[generate.below(std::size(kSources))])
                                 : std::nullopt;
        const std::optional<double> favorited =
            generate.chance(mix_.favoriteChance) ? std::optional<double>(date + 60) : std::nullopt;
        store_->execute(
            "INSERT INTO clipboard_records (id, kind, preview, text, url_string, image_path, source_name, "
            "source_bundle, content_hash, created_at, last_used_at, text_bytes, image_bytes, search_text, "
            "favorited_at) VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, NULL, ?, ?, ?, ?)",
            {SQLiteBinding::text(generate.uuid().uuidString()), SQLiteBinding::text(kind),
             SQLiteBinding::text(preview(shown)), SQLiteBinding::optionalText(text), SQLiteBinding::optionalText(url),
             SQLiteBinding::optionalText(imagePath), SQLiteBinding::optionalText(source),
             SQLiteBinding::text(generate.uuid().uuidString()), SQLiteBinding::doubleValue(date),
             SQLiteBinding::int64(text ? static_cast<std::int64_t>(text->size()) : 0), SQLiteBinding::int64(imageBytes),
             SQLiteBinding::text(searchKey(shown)), SQLiteBinding::optionalDouble(favorited)});
    }

    RecordMix mix_;
    std::filesystem::path folder_;
    PosixFileSystem fileSystem_;
    SystemClock clock_;
    RandomUuidSource uuids_;
    std::unique_ptr<SQLiteDatabaseStore> store_;
};

} // namespace tavrilune::bench
