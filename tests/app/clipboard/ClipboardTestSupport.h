#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "app/platform/fake/ManualScheduler.h"
#include "core/clipboard/fake/FakePasteboard.h"
#include "core/support/FileSystem.h"
#include "core/support/fake/ManualClock.h"

namespace tavrilune::testing {

// The store as the coordinator sees it: insertions wait until the test completes them.
class RecordingSink final : public ClipboardIngestionSink {
public:
    struct Insertion {
        ClipboardPayload payload;
        std::optional<std::string> sourceApplicationName;
        std::optional<std::string> sourceApplicationBundleIdentifier;
    };

    bool paused = false;
    ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
    int cleanupCount = 0;
    std::vector<std::string> banners;
    // Every insertion begun, in order.
    std::vector<Insertion> insertions;

    bool isMonitoringPaused() const override { return paused; }
    ClipboardHistoryLimits historyLimits() const override { return limits; }
    void cleanupExpiredRecords() override { ++cleanupCount; }
    void showClipboardFeedback(const std::string& message) override { banners.push_back(message); }
    void insertClipboardPayload(ClipboardPayload payload, std::optional<std::string> name,
                                std::optional<std::string> bundleIdentifier,
                                std::function<void(bool)> completion) override {
        insertions.push_back({std::move(payload), std::move(name), std::move(bundleIdentifier)});
        completions_.push_back(std::move(completion));
    }

    bool isInserting() const { return !completions_.empty(); }
    // Ends the oldest insertion still in progress.
    void completeInsertion(bool stored = true) {
        ASSERT_FALSE(completions_.empty()) << "no insertion in progress";
        auto completion = std::move(completions_.front());
        completions_.erase(completions_.begin());
        completion(stored);
    }

    std::vector<ClipboardPayload> payloads() const {
        std::vector<ClipboardPayload> result;
        for (const Insertion& insertion : insertions) {
            result.push_back(insertion.payload);
        }
        return result;
    }

private:
    std::vector<std::function<void(bool)>> completions_;
};

inline constexpr const char* kOwnBundleIdentifier = "local.tavrilune";

inline RunningApplication application(std::uint32_t window, std::optional<std::string> bundleIdentifier,
                                      std::optional<std::string> name = std::nullopt, std::int32_t pid = 0) {
    return RunningApplication{window, pid, std::move(bundleIdentifier), std::move(name)};
}

inline FakePasteboard::Item itemOf(std::vector<std::pair<std::string, std::optional<std::string>>> representations) {
    FakePasteboard::Item item;
    for (auto& [type, data] : representations) {
        item.representations.push_back(
            {type, data ? std::optional(FakePasteboard::bytes(*data)) : std::optional<PasteboardBytes>()});
    }
    return item;
}

// A coordinator on a fake clipboard, a fake desktop and a manual clock, bound to a
// recording store. Another program is in front unless a test says otherwise.
class CoordinatorTest : public ::testing::Test {
protected:
    CoordinatorTest() {
        windows->frontmost = application(7, "org.example.Editor", "编辑器");
        coordinator = std::make_unique<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{board, windows, scheduler, clock, files}, kOwnBundleIdentifier,
            [this](DiagnosticLogLevel level, std::string_view line) {
                EXPECT_EQ(level, DiagnosticLogLevel::warn);
                log.emplace_back(line);
            });
        coordinator->configure(sink);
    }

    // Another program copies.
    void copy(std::vector<FakePasteboard::Item> items) { board->setItems(std::move(items)); }
    void copyText(const std::string& text) { copy({itemOf({{"public.utf8-plain-text", text}})}); }

    // One timer tick, then whatever the main thread has queued.
    void tick() {
        coordinator->poll();
        scheduler->runReady();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<FakePasteboard> board = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeWindowServer> windows = std::make_shared<FakeWindowServer>();
    std::shared_ptr<PosixFileSystem> files = std::make_shared<PosixFileSystem>();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::vector<std::string> log;
    std::unique_ptr<ClipboardCoordinator> coordinator;
};

} // namespace tavrilune::testing
