#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/settings/SettingsPanelModel.h"
#include "app/platform/NoUpdater.h"
#include "app/platform/fake/FakeClearHistoryPrompter.h"
#include "app/platform/fake/FakeFileDialogs.h"
#include "app/platform/fake/FakeFileReveal.h"
#include "app/platform/fake/FakeMailComposer.h"
#include "app/platform/fake/FakeNotifier.h"
#include "app/platform/fake/FakePlatformInfo.h"
#include "app/platform/fake/FakeUpdatePrompter.h"
#include "app/platform/fake/FakeUpdater.h"
#include "app/platform/fake/FakeUserDefaults.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "app/shell/ShortcutRecordingState.h"
#include "app/shell/UpdateManager.h"
#include "app/state/PersistenceAwait.h"
#include "core/clipboard/fake/FakePasteboard.h"
#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {

// A line the settings logged.
inline LogLine settingsLine(DiagnosticLogLevel level, std::string message) {
    return LogLine{level, DiagnosticLogCategory::settings, std::move(message)};
}

// The microphone requests a settings model made, each answered when the test says.
class MicrophoneRequests {
public:
    std::size_t pending() const { return completions_.size(); }
    // Answers the oldest request still waiting.
    void answer(bool granted) {
        auto completion = std::move(completions_.front());
        completions_.erase(completions_.begin());
        completion(PersistenceResult<bool>::success(granted));
    }

    static QCoro::Task<bool> request(std::shared_ptr<MicrophoneRequests> requests) {
        // Named locals: see AppState::insertClipboardPayload on lambdas in a co_await.
        std::function<void(PersistenceCompletion<bool>)> start = [requests](PersistenceCompletion<bool> done) {
            requests->completions_.push_back(std::move(done));
        };
        auto waiting = awaitPersistence<bool>(std::move(start));
        PersistenceResult<bool> answer = co_await waiting;
        co_return answer.value();
    }

private:
    std::vector<PersistenceCompletion<bool>> completions_;
};

// A settings model on a store with the JSON backend, over a fake platform, a fake
// clipboard and an update manager without a channel unless a test gives it one. Its log
// lines are both kept for the test and written to a real diagnostic log in the support
// folder.
class SettingsPanelFixture : public AppStateFixture {
protected:
    SettingsPanelFixture() {
        useJSONBackend();
        makeUpdates(std::make_shared<NoUpdater>());
    }
    ~SettingsPanelFixture() override { model.reset(); }

    void makeUpdates(std::shared_ptr<Updater> channel) {
        model.reset();
        UpdateManager::Dependencies dependencies{
            channel,   notifier, std::make_shared<FakeUserDefaults>(), std::make_shared<FakeUpdatePrompter>(),
            scheduler, "34"};
        dependencies.log = [](DiagnosticLogLevel, std::string_view) {};
        updates = std::make_unique<UpdateManager>(std::move(dependencies));
        updates->start();
    }

    // The update manager on the fake channel, started.
    void useUpdateChannel() { makeUpdates(updater); }

    SettingsPanelModel::Dependencies dependencies() {
        SettingsPanelModel::Dependencies made{*state, *updates, platform, clipboard, scheduler, clock, fileDialogs};
        made.requestMicrophoneAccess = [requests = microphone] { return MicrophoneRequests::request(requests); };
        made.microphoneSupported = microphoneSupported;
        made.shortcutRecording = shortcutRecording;
        made.moviesFolder = moviesFolder;
        made.log = [this](DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) {
            logLines.push_back(LogLine{level, category, std::string(message)});
            diagnostics->write(level, category, message);
        };
        made.locale = locale;
        made.clearHistoryPrompter = clearPrompter;
        made.diagnostics = diagnostics;
        made.fileSystem = files;
        made.mailComposer = mail;
        made.fileReveal = reveal;
        made.temporaryFolder = [this] { return temporaryFolder; };
        made.runDetached = [this](std::function<void()> job) { detached.push_back(std::move(job)); };
        made.mainExecutor = executor;
        made.uuids = uuids;
        made.beep = [this] { ++beeps; };
        return made;
    }

    SettingsPanelModel& makeModel() {
        model = std::make_unique<SettingsPanelModel>(dependencies());
        return *model;
    }

    std::shared_ptr<FakePlatformInfo> platform = std::make_shared<FakePlatformInfo>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeWindowServer> windowServer = std::make_shared<FakeWindowServer>();
    std::shared_ptr<ClipboardCoordinator> clipboard = std::make_shared<ClipboardCoordinator>(
        ClipboardCoordinator::Dependencies{pasteboard, windowServer, scheduler, clock, files}, std::nullopt,
        [](DiagnosticLogLevel, std::string_view) {});
    std::shared_ptr<FakeFileDialogs> fileDialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FakeUpdater> updater = std::make_shared<FakeUpdater>();
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::unique_ptr<UpdateManager> updates;
    std::shared_ptr<MicrophoneRequests> microphone = std::make_shared<MicrophoneRequests>();
    bool microphoneSupported = true;
    std::shared_ptr<ShortcutRecordingState> shortcutRecording = std::make_shared<ShortcutRecordingState>(clock);
    std::filesystem::path moviesFolder = "/home/user/视频";
    QLocale locale = QLocale(QLocale::Chinese, QLocale::China);
    std::shared_ptr<FakeClearHistoryPrompter> clearPrompter = std::make_shared<FakeClearHistoryPrompter>();
    std::shared_ptr<FakeMailComposer> mail = std::make_shared<FakeMailComposer>();
    std::shared_ptr<FakeFileReveal> reveal = std::make_shared<FakeFileReveal>();
    std::shared_ptr<DiagnosticLogger> diagnostics = std::make_shared<DiagnosticLogger>(support, clock, reveal);
    std::filesystem::path temporaryFolder = folder.path() / "cache" / "Tavrilune" / "tmp";
    int beeps = 0;
    std::unique_ptr<SettingsPanelModel> model;
};

} // namespace tavrilune::testing
