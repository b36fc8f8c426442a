#pragma once

// The home folder the start-up measurements launch the program in: its support folder
// holds a database of realistic records written through the store as captures write
// them, with the image files they name.

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/RecordGenerator.h"
#include "core/clipboard/ClipboardRecordFactory.h"
#include "core/settings/AppSettings.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"

extern char** environ;

namespace tavrilune::bench {

class ProgramHome {
public:
    // Mixed: six in ten records are texts, then links, images and file lists. Texts: only
    // texts, the same for every seed, for comparing with another clipboard program.
    enum class Contents { mixed, texts };

    // The size of each long text a home can be given on top of its records.
    static constexpr std::size_t longTextBytes = 900'000;

    // A new temporary home with `count` distinct records, the newest `longTexts` of them
    // texts of longTextBytes, removed with this object.
    explicit ProgramHome(std::size_t count, Contents contents = Contents::mixed, std::size_t longTexts = 0)
        : ProgramHome(temporaryFolder(), count, contents, true, longTexts) {}
    // The home at `folder`, created, which stays.
    ProgramHome(std::filesystem::path folder, std::size_t count, Contents contents)
        : ProgramHome(std::move(folder), count, contents, false) {}
    ~ProgramHome() {
        if (removeAtEnd_) {
            std::error_code ignored;
            std::filesystem::remove_all(home_, ignored);
        }
    }
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;

    std::filesystem::path supportFolder() const { return home_ / ".local" / "share" / "Tavrilune"; }
    // Where recordings land when no dialog asks.
    std::filesystem::path recordingsFolder() const { return home_ / "Videos" / "Tavrilune"; }
    std::filesystem::path errorLog() const { return home_ / "stderr.txt"; }
    // The texts stored, oldest first.
    const std::vector<std::string>& texts() const { return texts_; }

    // The calling environment with the home folders replaced.
    std::vector<std::string> environment() const {
        std::vector<std::string> result;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable = *entry;
            const std::string name = variable.substr(0, variable.find('='));
            if (name != "HOME" && !name.starts_with("XDG_")) {
                result.push_back(variable);
            }
        }
        result.push_back("HOME=" + home_.string());
        result.push_back("XDG_DATA_HOME=" + (home_ / ".local" / "share").string());
        result.push_back("XDG_CONFIG_HOME=" + (home_ / ".config").string());
        result.push_back("XDG_CACHE_HOME=" + (home_ / ".cache").string());
        return result;
    }

private:
    ProgramHome(std::filesystem::path folder, std::size_t count, Contents contents, bool removeAtEnd,
                std::size_t longTexts = 0)
        : home_(std::move(folder)), removeAtEnd_(removeAtEnd) {
        const std::filesystem::path support = supportFolder();
        std::filesystem::create_directories(support / "Images");
        std::filesystem::permissions(support, std::filesystem::perms::owner_all);
        fill(count, contents, longTexts);
    }

    static std::filesystem::path temporaryFolder() {
        char pattern[] = "/tmp/tavrilune-startup-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        return pattern;
    }

    void fill(std::size_t count, Contents contents, std::size_t longTexts) {
        PosixFileSystem files;
        SystemClock clock;
        RandomUuidSource uuids;
        const std::filesystem::path support = supportFolder();
        SQLiteDatabaseStore store(support / "database.sqlite3", support / "Images", support / "QRCodes", files, clock,
                                  uuids);
        store.open();
        // A recording is saved without a dialog and starts without a countdown, so that
        // the run that records needs no more than the keys and two clicks; nothing of it
        // is read at launch.
        AppSettings settings = AppSettings::defaults();
        settings.screenRecordSettings.askOutputPathEveryTime = false;
        settings.screenRecordSettings.countdownEnabled = false;
        settings.screenRecordSettings.durationSeconds = 3;
        // A history larger than the default budget is kept whole, as by a user who raised
        // the budget.
        settings.historyLimits.maximumRecordCount =
            std::max<std::int64_t>(settings.historyLimits.maximumRecordCount, static_cast<std::int64_t>(count));
        store.saveSettings(settings);

        // Captured over the last four weeks, inside the default retention, oldest first.
        const ClipboardHistoryLimits limits = settings.historyLimits;
        const double span = 28 * 86'400.0;
        const Date start = clock.now().addingSeconds(-span);
        Generator generate(20240611);
        std::set<std::string> hashes;
        while (hashes.size() < count) {
            const Date date =
                start.addingSeconds(span * static_cast<double>(hashes.size()) / static_cast<double>(count));
            ClipboardRecord record =
                hashes.size() + longTexts >= count
                    ? ClipboardRecordFactory::record(ClipboardPayload::text(longText(generate)), date, limits)
                : contents == Contents::texts
                    ? ClipboardRecordFactory::record(ClipboardPayload::text(generate.text()), date, limits)
                    : capture(generate, date, limits);
            if (!hashes.insert(record.contentHash).second) {
                continue;
            }
            if (generate.chance(0.9)) {
                record.sourceApplicationName = kSources[generate.below(std::size(kSources))];
            }
            if (generate.chance(0.02)) {
                record.favoritedAt = date.addingSeconds(60);
            }
            if (contents == Contents::texts && record.text) {
                texts_.push_back(*record.text);
            }
            store.upsertRecord(record, limits);
        }
        store.ensureBackupIfNeeded();
        store.close();
    }

    // Ordinary texts one after the other up to longTextBytes, ended on a whole character.
    static std::string longText(Generator& generate) {
        std::string result;
        while (result.size() < longTextBytes) {
            result += generate.text();
            result += '\n';
        }
        std::size_t end = longTextBytes;
        while (end > 0 && (static_cast<unsigned char>(result[end]) & 0xC0) == 0x80) {
            --end;
        }
        result.resize(end);
        return result;
    }

    // Six in ten are texts, then links, images and file lists.
    ClipboardRecord capture(Generator& generate, Date date, const ClipboardHistoryLimits& limits) {
        const std::size_t roll = generate.below(100);
        if (roll < 60) {
            return ClipboardRecordFactory::record(ClipboardPayload::text(generate.text()), date, limits);
        }
        if (roll < 75) {
            return ClipboardRecordFactory::record(ClipboardPayload::text(generate.link()), date, limits);
        }
        if (roll < 90) {
            const std::string bytes =
                pngBytes(static_cast<std::uint32_t>(200 + generate.below(2400)),
                         static_cast<std::uint32_t>(200 + generate.below(1400)), 4'000 + generate.below(60'000));
            ClipboardRecord record = ClipboardRecordFactory::record(
                ClipboardPayload::image(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "png"), date, limits);
            const std::string name = generate.uuid().uuidString() + ".png";
            std::ofstream(supportFolder() / "Images" / name, std::ios::binary) << bytes;
            std::filesystem::permissions(supportFolder() / "Images" / name,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            record.imagePath = name;
            return record;
        }
        std::vector<std::string> paths;
        std::string list = generate.files();
        for (std::size_t begin = 0; begin <= list.size();) {
            const std::size_t end = std::min(list.find('\n', begin), list.size());
            paths.push_back(list.substr(begin, end - begin));
            begin = end + 1;
        }
        return ClipboardRecordFactory::record(ClipboardPayload::files(std::move(paths)), date, limits);
    }

    std::filesystem::path home_;
    bool removeAtEnd_ = false;
    std::vector<std::string> texts_;
};

} // namespace tavrilune::bench
