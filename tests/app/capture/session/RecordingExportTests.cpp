#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "media/gif/GifWriter.h"
#include "tests/app/capture/session/RecordingFixture.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;
using Phase = CaptureInteractionState;

std::vector<std::string> sortedNamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A spool of two 4 × 4 frames, as the recording leaves it.
ScreenRecordFrameSpoolResult spoolIn(const fs::path& folder) {
    ScreenRecordFrameSpoolResult spool{{}, folder / "Tavrilune-GIF-1"};
    fs::create_directories(spool.directory);
    for (int frame = 0; frame < 2; ++frame) {
        const fs::path path = spool.directory / ("00000" + std::to_string(frame) + ".raw");
        std::ofstream(path) << std::string(4 * 4 * 4, static_cast<char>(frame * 120));
        spool.frames.push_back({path, frame / 10.0, 4, 4, 16, ScreenRecordGIFPixels::kRGBXBitmapInfo});
    }
    return spool;
}

// The delay of a GIF's first frame, in hundredths of a second.
int gifDelay(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t control = bytes.find("\x21\xF9\x04");
    if (control == std::string::npos) {
        return -1;
    }
    return static_cast<unsigned char>(bytes[control + 4]) | static_cast<unsigned char>(bytes[control + 5]) << 8;
}

TEST(RecordingExport, AnAutomaticNameLandsInTheMoviesFolderIsShownAndNeverReplacesAnother) {
    Recorder s;
    for (int round = 0; round < 2; ++round) {
        s.record(Recorder::settings());
        const fs::path movie = s.temporaryMP4();
        s.script->finish({movie, std::nullopt, std::nullopt, std::nullopt});
        EXPECT_EQ(s.controller->statusMessage(), "正在保存…");
        s.settle();
        EXPECT_EQ(s.controller->phase(), Phase::idle);
        EXPECT_FALSE(fs::exists(movie));
    }
    const fs::path folder = s.home.path() / "Videos" / "Tavrilune";
    const std::vector<std::string> names = sortedNamesIn(folder);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_THAT(names[0], ::testing::MatchesRegex("tavrilune-[0-9]{8}-[0-9]{6}-2\\.mp4"));
    EXPECT_EQ(names[1], names[0].substr(0, names[0].size() - 6) + ".mp4");
    EXPECT_EQ((fs::status(folder).permissions() & fs::perms::all), fs::perms::owner_all);
    EXPECT_EQ(s.reveal->revealed, (std::vector<fs::path>{folder / names[1], folder / names[0]}));
}

TEST(RecordingExport, AFolderThatCannotBeMadeAsksWithTheSaveDialogSilently) {
    Recorder s;
    s.posix->writeAtomically(s.home.path() / "file", "x", 0600);
    ScreenRecordSettings settings = Recorder::settings();
    settings.outputDirectoryPath = (s.home.path() / "file" / "below").string();
    s.record(settings);
    s.script->finish({s.temporaryMP4(), std::nullopt, std::nullopt, std::nullopt});
    ASSERT_EQ(s.dialogs->saves.size(), 1u);
    const SaveFileRequest& request = s.dialogs->saves[0].request;
    EXPECT_EQ(request.message, "将录屏保存为 MP4");
    EXPECT_EQ(request.defaultSuffix, "mp4");
    EXPECT_THAT(request.proposedName, ::testing::MatchesRegex("tavrilune-[0-9]{8}-[0-9]{6}\\.mp4"));
    EXPECT_EQ(s.controller->statusMessage(), std::nullopt);
    EXPECT_EQ(s.controller->phase(), Phase::exporting);
    EXPECT_TRUE(s.chrome->hud.isNull());
    EXPECT_TRUE(s.panel->ignoresMouseEvents());
}

TEST(RecordingExport, TheDialogStartsInTheStoredFolderWhateverTheRecordingUsed) {
    for (const std::string stored : {"/srv/videos ", "  "}) {
        SCOPED_TRACE(stored);
        Recorder s;
        AppState& store = s.withStore();
        s.record(Recorder::settings(false, true));
        store.updateSettings(
            [&](AppSettings& settings) { settings.screenRecordSettings.outputDirectoryPath = stored; });
        s.script->finish({s.temporaryMP4(), std::nullopt, std::nullopt, std::nullopt});
        ASSERT_EQ(s.dialogs->saves.size(), 1u);
        const auto expected = stored == "  " ? std::nullopt : std::optional(fs::path(stored));
        EXPECT_EQ(s.dialogs->saves[0].request.startFolder, expected);
    }
}

TEST(RecordingExport, ACancelledDialogDeletesTheRecordingAndEndsTheSession) {
    Recorder s;
    s.record(Recorder::settings(false, true));
    const fs::path movie = s.temporaryMP4();
    s.script->finish({movie, std::nullopt, std::nullopt, std::nullopt});
    s.dialogs->saves[0].answer(std::optional<fs::path>());
    s.settle();
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_EQ(s.controller->phase(), Phase::idle);
    EXPECT_EQ(s.controller->statusMessage(), std::nullopt);
    EXPECT_FALSE(s.panel->isOpen);
}

TEST(RecordingExport, ADialogAnsweredAfterTheTeardownDoesNothing) {
    Recorder s;
    s.record(Recorder::settings(false, true));
    s.script->finish({s.temporaryMP4(), std::nullopt, std::nullopt, std::nullopt});
    s.controller->cancel();
    EXPECT_TRUE(s.dialogs->saves[0].wasRejected);
    s.dialogs->saves[0].completion(s.home.path() / "late.mp4");
    s.settle();
    EXPECT_FALSE(fs::exists(s.home.path() / "late.mp4"));
    EXPECT_EQ(s.controller->phase(), Phase::idle);
}

TEST(RecordingExport, AnMP4ResultWithoutItsFileSaysSoAndReturnsToTheEditor) {
    Recorder s;
    s.record(Recorder::settings());
    s.script->finish({std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(s.controller->phase(), Phase::annotating);
    EXPECT_EQ(s.controller->statusMessage(), "没有可导出的视频。");
    EXPECT_THAT(*s.calls, ::testing::Contains("panel.restore"));
    EXPECT_TRUE(s.chrome->hud.isNull());
}

TEST(RecordingExport, AGIFIsWrittenAtMostFifteenFramesASecondAndItsSpoolGoes) {
    for (const auto& [draft, written] : {std::pair{30, 15}, std::pair{10, 10}}) {
        SCOPED_TRACE(draft);
        Recorder s;
        ScreenRecordSettings settings = Recorder::settings();
        settings.exportFormat = ScreenRecordFileFormat::gif;
        settings.framesPerSecond = draft;
        settings.outputDirectoryPath = s.home.path().string();
        s.record(settings);
        const ScreenRecordFrameSpoolResult spool = spoolIn(s.home.path() / "tmp");
        s.script->finish({std::nullopt, spool, std::nullopt, std::nullopt});
        s.settle();
        ASSERT_EQ(s.reveal->revealed.size(), 1u);
        EXPECT_EQ(s.reveal->revealed[0].extension(), ".gif");
        EXPECT_EQ(gifDelay(s.reveal->revealed[0]), GifWriter::delayCentiseconds(written));
        EXPECT_FALSE(fs::exists(spool.directory));
    }
}

TEST(RecordingExport, AFailedInstallKeepsTheRecordingInTheRecordingsFolderAndNamesIt) {
    Recorder s;
    s.record(Recorder::settings());
    const fs::path movie = s.temporaryMP4();
    s.files->failCall("moveReplacing", 1, EXDEV);
    s.files->failCall("createExclusive", 1, ENOSPC);
    s.script->finish({movie, std::nullopt, std::nullopt, std::nullopt});
    s.settle();
    EXPECT_EQ(s.controller->phase(), Phase::annotating);
    // Out of the temporary folder, whose sweep would take it after ten days.
    const fs::path kept = s.home.path() / "Videos" / "Tavrilune" / movie.filename();
    EXPECT_EQ(s.controller->statusMessage(), "导出失败：磁盘空间不足。临时文件保留在 " + kept.string());
    EXPECT_EQ(s.posix->readFile(kept), "movie");
    EXPECT_FALSE(fs::exists(movie));
    // Written privately, kept like any saved recording: as the umask says.
    EXPECT_EQ(s.posix->status(kept)->mode, newUserFileMode());
    EXPECT_TRUE(s.reveal->revealed.empty());
}

std::vector<std::string> exportFailureLines(const Recorder& s) {
    std::vector<std::string> found;
    for (const auto& [level, line] : s.lines) {
        if (line.starts_with("record export failed=")) {
            EXPECT_EQ(level, DiagnosticLogLevel::error) << line;
            found.push_back(line);
        }
    }
    return found;
}

TEST(RecordingExport, AFailedExportLeavesOneLogLineWhereverItsDestinationCameFrom) {
    for (const bool ask : {false, true}) {
        SCOPED_TRACE(ask ? "save dialog" : "automatic name");
        Recorder s;
        s.record(Recorder::settings(false, ask));
        s.files->failCall("moveReplacing", 1, EXDEV);
        s.files->failCall("createExclusive", 1, ENOSPC);
        s.script->finish({s.temporaryMP4(), std::nullopt, std::nullopt, std::nullopt});
        if (ask) {
            ASSERT_EQ(s.dialogs->saves.size(), 1u);
            fs::create_directories(s.home.path() / "chosen");
            s.dialogs->saves[0].answer(s.home.path() / "chosen" / "clip.mp4");
        }
        s.settle();
        ASSERT_TRUE(s.controller->statusMessage());
        EXPECT_THAT(*s.controller->statusMessage(), ::testing::StartsWith("导出失败：磁盘空间不足。"));
        const std::vector<std::string> lines = exportFailureLines(s);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], ::testing::HasSubstr(std::to_string(ENOSPC)));
    }
}

TEST(RecordingExport, AGIFThatCannotBeWrittenSaysWhyAndWhereItsFramesAreKept) {
    Recorder s;
    ScreenRecordSettings settings = Recorder::settings();
    settings.exportFormat = ScreenRecordFileFormat::gif;
    s.record(settings);
    const ScreenRecordFrameSpoolResult spool = spoolIn(s.home.path() / "tmp");
    s.files->failCall("write", 1, ENOSPC);
    s.script->finish({std::nullopt, spool, std::nullopt, std::nullopt});
    s.settle();
    const fs::path kept = s.home.path() / "Videos" / "Tavrilune" / spool.directory.filename();
    EXPECT_EQ(s.controller->statusMessage(), "导出失败：GIF 编码失败。磁盘空间不足。临时文件保留在 " + kept.string());
    EXPECT_TRUE(fs::exists(kept / "000001.raw"));
    EXPECT_TRUE(s.reveal->revealed.empty());
}

TEST(RecordingExport, AKeptSpoolThatCannotMoveIsNamedWhereItIs) {
    Recorder s;
    ScreenRecordSettings settings = Recorder::settings();
    settings.exportFormat = ScreenRecordFileFormat::gif;
    s.record(settings);
    const ScreenRecordFrameSpoolResult spool = spoolIn(s.home.path() / "tmp");
    // The GIF cannot be made, and the spool cannot be moved either.
    s.files->failCall("createExclusive", 1, ENOSPC);
    s.files->failCall("moveNoReplace", 1, EIO);
    s.script->finish({std::nullopt, spool, std::nullopt, std::nullopt});
    s.settle();
    ASSERT_TRUE(s.controller->statusMessage());
    EXPECT_THAT(*s.controller->statusMessage(), ::testing::StartsWith("导出失败："));
    EXPECT_THAT(*s.controller->statusMessage(), ::testing::EndsWith("。临时文件保留在 " + spool.directory.string()));
    EXPECT_TRUE(fs::exists(spool.directory / "000001.raw"));
}

TEST(RecordingExport, ACancelDuringTheExportDeletesTheFilesAndALateFinishItsDestination) {
    Recorder s;
    s.record(Recorder::settings());
    const fs::path movie = s.temporaryMP4();
    s.script->finish({movie, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_EQ(s.controller->phase(), Phase::exporting);
    s.controller->cancel();
    s.settle();
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_TRUE(exportFailureLines(s).empty());
    EXPECT_FALSE(fs::exists(s.home.path() / "Videos" / "Tavrilune") &&
                 !sortedNamesIn(s.home.path() / "Videos" / "Tavrilune").empty());
    EXPECT_EQ(s.controller->phase(), Phase::idle);

    // The install already done when the cancel comes: what it wrote goes again.
    Recorder late;
    late.record(Recorder::settings());
    const fs::path lateMovie = late.temporaryMP4();
    late.script->finish({lateMovie, std::nullopt, std::nullopt, std::nullopt});
    for (auto& job : std::exchange(late.detached, {})) {
        job();
    }
    ASSERT_EQ(sortedNamesIn(late.home.path() / "Videos" / "Tavrilune").size(), 1u);
    late.controller->cancel();
    late.settle();
    EXPECT_TRUE(sortedNamesIn(late.home.path() / "Videos" / "Tavrilune").empty());
    EXPECT_TRUE(late.reveal->revealed.empty());
}

// SIGTERM, tray 退出 and the end of the session all end in keepRecordingAtQuit, and in
// keepRecordingAsItStandsAtQuit once the program waits no longer; a second Alt+S in
// between is refused. Every step of a recording that has something to lose is a row.
TEST(RecordingExport, TheEndOfTheProgramKeepsTheRecordingAtEveryStepInTheRecordingsFolder) {
    enum class Step { countdown, recording, saveDialog, exporting };
    enum class Kept { nothing, movie, gif, frames, temporaryFolder };
    struct Case {
        const char* name;
        Step step;
        bool gif = false;
        bool zoom = false;
        // The program waits no longer before the stop or the export has ended.
        bool deadline = false;
        Kept kept = Kept::movie;
    };
    for (const Case& c : {
             Case{"counting down: nothing recorded, nothing said", Step::countdown, false, false, false, Kept::nothing},
             Case{"while recording", Step::recording},
             Case{"while the recording stops and never ends", Step::recording, false, false, true,
                  Kept::temporaryFolder},
             Case{"while its save dialog is open", Step::saveDialog},
             Case{"while its GIF's save dialog is open", Step::saveDialog, true, false, false, Kept::gif},
             Case{"while its save dialog is open and the zoom pass runs", Step::saveDialog, false, true},
             Case{"while its export waits for the zoom pass", Step::exporting, false, true},
             Case{"while its export runs", Step::exporting},
             Case{"while its GIF is written", Step::exporting, true, false, false, Kept::gif},
             Case{"while its export runs past the wait", Step::exporting, false, false, true},
             Case{"while its GIF is written past the wait", Step::exporting, true, false, true, Kept::frames},
             Case{"in its save dialog, past the wait", Step::saveDialog, false, false, true},
         }) {
        SCOPED_TRACE(c.name);
        Recorder s;
        ScreenRecordSettings settings = Recorder::settings(c.step == Step::countdown, c.step == Step::saveDialog);
        settings.exportFormat = c.gif ? ScreenRecordFileFormat::gif : ScreenRecordFileFormat::mp4;
        s.record(settings);
        const fs::path movie = s.temporaryMP4();
        ScreenRecordSession::Result result{movie, std::nullopt, std::nullopt, std::nullopt};
        std::optional<ScreenRecordFrameSpoolResult> spool;
        if (c.gif) {
            spool = spoolIn(s.home.path() / "tmp");
            result = {std::nullopt, spool, std::nullopt, std::nullopt};
        }
        if (c.zoom) {
            ScreenRecordAutoZoomSource source;
            source.telemetry.duration = 2;
            source.telemetry.selectionWidth = 400;
            source.telemetry.selectionHeight = 300;
            source.framesPerSecond = 30;
            source.pulses = {{{}, 80, 60, ScreenRecordClickButton::left, 1.0}};
            result.telemetry = source.telemetry;
            result.autoZoom = source;
        }
        const bool ended = c.step == Step::saveDialog || c.step == Step::exporting;
        if (ended) {
            s.script->finish(result);
        }
        s.controller->start(false);
        int answers = 0;
        std::optional<RecordingKeptAtQuit> kept;
        const bool keeping = s.controller->keepRecordingAtQuit([&](RecordingKeptAtQuit outcome) {
            ++answers;
            kept = outcome;
        });
        if (c.kept == Kept::nothing) {
            EXPECT_FALSE(keeping);
            s.settle();
            EXPECT_EQ(answers, 0);
            continue;
        }
        ASSERT_TRUE(keeping);
        if (!ended) {
            EXPECT_EQ(s.script->stops, 1);
            if (!c.deadline) {
                s.script->finish(result);
            }
        }
        if (c.deadline) {
            s.controller->keepRecordingAsItStandsAtQuit();
            EXPECT_EQ(answers, 1);
        }
        s.settle();
        EXPECT_EQ(answers, 1);
        ASSERT_TRUE(kept.has_value());
        const fs::path folder = s.home.path() / "Videos" / "Tavrilune";
        switch (c.kept) {
        case Kept::movie:
        case Kept::gif:
            ASSERT_TRUE(kept->file.has_value()) << kept->failure;
            EXPECT_EQ(kept->file->parent_path(), folder);
            EXPECT_EQ(kept->file->extension(), c.kept == Kept::gif ? ".gif" : ".mp4");
            if (c.kept == Kept::movie) {
                EXPECT_EQ(s.posix->readFile(*kept->file), "movie");
                EXPECT_FALSE(fs::exists(movie));
            } else {
                EXPECT_EQ(gifDelay(*kept->file), GifWriter::delayCentiseconds(15));
                EXPECT_FALSE(fs::exists(spool->directory));
            }
            EXPECT_EQ(sortedNamesIn(folder), std::vector<std::string>{kept->file->filename().string()});
            break;
        case Kept::frames: {
            EXPECT_FALSE(kept->file.has_value());
            const std::vector<std::string> names = sortedNamesIn(folder);
            ASSERT_EQ(names.size(), 1u);
            EXPECT_THAT(names[0], ::testing::EndsWith("-GIF帧"));
            EXPECT_EQ(kept->failure, "GIF 在退出前没有写完，录下的帧保留在 " + (folder / names[0]).string());
            EXPECT_EQ(sortedNamesIn(folder / names[0]), (std::vector<std::string>{"000000.raw", "000001.raw"}));
            break;
        }
        case Kept::temporaryFolder:
            EXPECT_FALSE(kept->file.has_value());
            EXPECT_EQ(kept->failure, "录屏在退出前没有结束，临时文件保留在 " + (s.home.path() / "tmp").string());
            EXPECT_EQ(s.posix->readFile(movie), "movie");
            break;
        case Kept::nothing: break;
        }
        if (c.zoom) {
            // The render is not waited for: the recording goes as it was taken.
            EXPECT_TRUE(s.renderer->calls.empty());
        }
        if (c.deadline) {
            EXPECT_TRUE(std::any_of(s.lines.begin(), s.lines.end(), [](const auto& line) {
                return line.second.starts_with("record export given up at quit");
            }));
        }
        for (const auto& save : s.dialogs->saves) {
            EXPECT_TRUE(save.wasRejected);
        }
        EXPECT_EQ(s.dialogs->saves.size(), c.step == Step::saveDialog ? 1u : 0u);
        EXPECT_TRUE(s.reveal->revealed.empty());
        if (!c.deadline) {
            EXPECT_EQ(s.controller->phase(), Phase::idle);
        }
    }
}

TEST(RecordingExport, TheEndOfTheProgramNamesWhereARecordingItCouldNotSaveIsKept) {
    Recorder s;
    s.record(Recorder::settings());
    const fs::path movie = s.temporaryMP4();
    s.files->failCall("moveReplacing", 1, EXDEV);
    s.files->failCall("createExclusive", 1, ENOSPC);
    std::optional<RecordingKeptAtQuit> kept;
    ASSERT_TRUE(s.controller->keepRecordingAtQuit([&](RecordingKeptAtQuit outcome) { kept = outcome; }));
    s.script->finish({movie, std::nullopt, std::nullopt, std::nullopt});
    s.settle();
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(kept->file.has_value());
    const fs::path keptAt = s.home.path() / "Videos" / "Tavrilune" / movie.filename();
    EXPECT_EQ(kept->failure, "导出失败：磁盘空间不足。临时文件保留在 " + keptAt.string());
    EXPECT_EQ(s.posix->readFile(keptAt), "movie");
}

TEST(RecordingExport, NothingIsKeptAtTheEndOfTheProgramWithoutARecording) {
    Recorder s;
    s.annotate({100, 100, 400, 300});
    EXPECT_FALSE(s.controller->keepRecordingAtQuit([](RecordingKeptAtQuit) { ADD_FAILURE(); }));
}

} // namespace
} // namespace tavrilune::testing
