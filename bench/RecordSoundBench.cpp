// Sound as the program records it, beside parec: a 440 Hz tone plays into the speakers and
// a 1 kHz tone into the microphone's sink, without a pause, while the program's session
// records 60 s of a moving region with system sound and microphone (mixed into one track)
// and parec records both sources. First on the machine as it is, then with a busy loop on
// the upper half of the cores the run may use. Run under scripts/x11-session
// scripts/pulse-session, pinned with taskset.
//
// The table counts, for each recorder and machine, the breaks of 5 ms or more in each tone
// (holes, and jumps out of step, which sound the same), the breaks of any length, the most
// one break takes, and the stretches of 5 ms or more where the whole mix (or parec's
// source) falls below -50 dB.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/capture/recording/ScreenRecordInputOverlay.h"
#include "app/capture/recording/ScreenRecordSession.h"
#include "app/platform/QtScreens.h"
#include "app/platform/linux/XShmRegionFrameSource.h"
#include "bench/RecordingBenchSupport.h"
#include "bench/ScreenBenchSupport.h"
#include "tests/app/capture/recording/SessionOutcome.h"
#include "tests/media/ToneBreaks.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

constexpr double kSeconds = 60;
constexpr int kRate = 48000;
constexpr double kSystemTone = 440;
constexpr double kMicrophoneTone = 1000;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A program running beside the recording until the object goes.
class Peer {
public:
    Peer(const QString& program, const QStringList& arguments) {
        process_.start(program, arguments);
        started_ = process_.waitForStarted(5000);
    }
    ~Peer() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    bool started() const { return started_; }

private:
    QProcess process_;
    bool started_ = false;
};

// A mono sine of `seconds` as raw 16-bit samples, for pacat.
fs::path writeTone(const fs::path& folder, double frequency, double seconds) {
    const fs::path file = folder / fmt::format("tone-{}.raw", frequency);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * frequency * double(i) / kRate));
    }
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof samples[0]));
    return file;
}

QStringList rawFormat(int channels) {
    return {"--raw", "--format=s16le", QString("--rate=%1").arg(kRate), QString("--channels=%1").arg(channels)};
}

// Interleaved raw samples of `channels` channels, as one vector of full-scale values a channel.
std::vector<std::vector<double>> readRaw(const fs::path& file, int channels, bool isFloat) {
    std::ifstream input(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    const std::size_t width = isFloat ? sizeof(float) : sizeof(std::int16_t);
    const std::size_t frames = bytes.size() / width / static_cast<std::size_t>(channels);
    std::vector<std::vector<double>> planes(static_cast<std::size_t>(channels), std::vector<double>(frames));
    for (std::size_t n = 0; n < frames; ++n) {
        for (std::size_t c = 0; c < planes.size(); ++c) {
            const char* at = bytes.data() + (n * planes.size() + c) * width;
            if (isFloat) {
                float value = 0;
                std::memcpy(&value, at, sizeof value);
                planes[c][n] = value;
            } else {
                std::int16_t value = 0;
                std::memcpy(&value, at, sizeof value);
                planes[c][n] = value / 32768.0;
            }
        }
    }
    return planes;
}

// The file's first sound track, decoded by ffmpeg as a player would.
std::optional<std::vector<std::vector<double>>> decodeSound(const fs::path& file) {
    const fs::path raw = file.string() + ".f32";
    if (!bench::runTool({"ffmpeg", "-v", "error", "-y", "-i", file.string(), "-map", "0:a:0", "-f", "f32le", "-ac", "2",
                         "-ar", std::to_string(kRate), raw.string()})) {
        return std::nullopt;
    }
    return readRaw(raw, 2, true);
}

// One recording of the top-left region by the program's session, with both sources.
std::optional<fs::path> recordWithSession(const fs::path& folder) {
    const ScreenRecordServices services = bench::realRecordServices(
        std::make_shared<XShmRegionFrameSource>(), folder, [](DiagnosticLogLevel, std::string_view line) {
            std::fprintf(stderr, "  log: %.*s\n", static_cast<int>(line.size()), line.data());
        });
    ScreenRecordSettings settings;
    settings.exportFormat = ScreenRecordFileFormat::mp4;
    settings.quality = ScreenRecordQuality::high;
    settings.framesPerSecond = 30;
    settings.durationSeconds = kSeconds;
    settings.recordSystemAudio = true;
    settings.recordMicrophone = true;
    const Rect screen = QtScreens::geometry().toDesktop(Rect(0, 0, kWidth, kHeight));
    ScreenRecordSession session(services);
    auto outcome = std::make_shared<testing::SessionOutcome>();
    (void)testing::keepOutcome(
        session.start({screen.minX(), screen.minY(), screen.width(), screen.height()}, screen, 1, {}, settings,
                      std::make_shared<ScreenRecordInputOverlay>(services.input, services.clock, services.uuids),
                      {1, 0, 0}, {}),
        outcome);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (outcome->done) {
            loop.quit();
        }
    });
    poll.start(50);
    loop.exec();
    if (!outcome->result || !outcome->result->mp4TempURL) {
        std::fprintf(stderr, "  the recording failed: %s\n", outcome->errorText().c_str());
        return std::nullopt;
    }
    return outcome->result->mp4TempURL;
}

// What one recorder made of one source (or, for the program, of the mix).
struct Breaks {
    // When the tone starts sounding in the track, which for the program starts with its
    // first frame.
    double startMs = 0;
    int atLeast5ms = 0;
    int any = 0;
    double mostMs = 0;
};

Breaks breaksOf(const std::vector<double>& samples, double frequency) {
    const mediatest::ToneTrack track = mediatest::followTone(samples, frequency);
    Breaks breaks;
    breaks.startMs = double(track.start.value_or(-kRate)) * 1000 / kRate;
    for (const mediatest::ToneBreak& gap : track.breaks) {
        ++breaks.any;
        breaks.atLeast5ms += gap.missingSeconds >= mediatest::kFiveMillisecondHole ? 1 : 0;
        breaks.mostMs = std::max(breaks.mostMs, gap.missingSeconds * 1000);
    }
    return breaks;
}

// -50 dB for 5 ms, as `silencedetect=n=-50dB:d=0.005` finds it.
std::size_t silencesOf(const std::vector<std::vector<double>>& channels) {
    return mediatest::silences(channels, std::pow(10.0, -50.0 / 20), kRate / 200).size();
}

struct Row {
    std::string recorder;
    std::string machine;
    std::optional<Breaks> system;
    std::optional<Breaks> microphone;
    std::size_t silences = 0;
    double seconds = 0;
};

void printRows(const std::vector<Row>& rows) {
    std::fprintf(
        stderr,
        "\n  %.0f s of %g Hz into the speakers and %g Hz into the microphone; start ms, breaks >= 5 ms / any / "
        "most ms\n"
        "  %-22s %-16s %8s %26s %26s %10s\n",
        kSeconds, kSystemTone, kMicrophoneTone, "recorder", "machine", "seconds", "system", "microphone", "silences");
    const auto cell = [](const std::optional<Breaks>& breaks) {
        return breaks ? fmt::format("{:.0f}, {} / {} / {:.1f}", breaks->startMs, breaks->atLeast5ms, breaks->any,
                                    breaks->mostMs)
                      : std::string("-");
    };
    for (const Row& row : rows) {
        std::fprintf(stderr, "  %-22s %-16s %8.1f %26s %26s %10zu\n", row.recorder.c_str(), row.machine.c_str(),
                     row.seconds, cell(row.system).c_str(), cell(row.microphone).c_str(), row.silences);
    }
    std::fprintf(stderr, "\n");
}

// One run: tones, parec on both sources and the program's recording, side by side.
bool recordSideBySide(const fs::path& folder, const std::string& machine, std::vector<Row>& rows) {
    const fs::path systemTone = writeTone(folder, kSystemTone, kSeconds + 20);
    const fs::path microphoneTone = writeTone(folder, kMicrophoneTone, kSeconds + 20);
    Peer speakers("pacat", rawFormat(1) + QStringList{"-d", "speakers", QString::fromStdString(systemTone.string())});
    Peer microphone("pacat",
                    rawFormat(1) + QStringList{"-d", "mic_feed", QString::fromStdString(microphoneTone.string())});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const fs::path systemParec = folder / "parec-system.raw";
    const fs::path microphoneParec = folder / "parec-microphone.raw";
    std::optional<fs::path> ours;
    {
        Peer parecSystem("parec", rawFormat(2) + QStringList{"-d", "speakers.monitor",
                                                             QString::fromStdString(systemParec.string())});
        Peer parecMicrophone("parec",
                             rawFormat(1) + QStringList{"-d", "mic", QString::fromStdString(microphoneParec.string())});
        if (!speakers.started() || !microphone.started() || !parecSystem.started() || !parecMicrophone.started()) {
            return false;
        }
        ours = recordWithSession(folder);
    }
    const auto mix = ours ? decodeSound(*ours) : std::nullopt;
    if (!mix) {
        return false;
    }
    rows.push_back({"Tavrilune (mixed)", machine, breaksOf(mix->at(0), kSystemTone),
                    breaksOf(mix->at(0), kMicrophoneTone), silencesOf(*mix), double(mix->at(0).size()) / kRate});
    const auto system = readRaw(systemParec, 2, false);
    rows.push_back({"parec speakers.monitor", machine, breaksOf(system.at(0), kSystemTone), std::nullopt,
                    silencesOf(system), double(system.at(0).size()) / kRate});
    const auto microphoneSound = readRaw(microphoneParec, 1, false);
    rows.push_back({"parec mic", machine, std::nullopt, breaksOf(microphoneSound.at(0), kMicrophoneTone),
                    silencesOf(microphoneSound), double(microphoneSound.at(0).size()) / kRate});
    return true;
}

void BM_RecordSoundSideBySideWithParec(benchmark::State& state) {
    bench::recordingApplication();
    QProcess scene;
    scene.start(TAVRILUNE_PATTERN_WINDOW, {"--geometry", QString("%1x%2+0+0").arg(kWidth).arg(kHeight), "--random", "5",
                                           "--scroll", "16:4", "--override-redirect"});
    if (!scene.waitForReadyRead(20000)) {
        state.SkipWithError("pattern_window did not start");
        return;
    }
    const fs::path folder = bench::scratchFolder("record-sound");
    std::vector<Row> rows;
    for (auto _ : state) {
        bench::onQuietAndHoggedMachine([&](bool hogged, const std::string& machine) {
            if (!recordSideBySide(folder, machine, rows)) {
                state.SkipWithError("a recorder failed (under pulse-session, with pacat, parec and ffmpeg?)");
                return false;
            }
            const std::string prefix = hogged ? "hogged_" : "quiet_";
            const Row& ours = rows[rows.size() - 3];
            state.counters[prefix + "system_breaks_5ms"] = ours.system->atLeast5ms;
            state.counters[prefix + "microphone_breaks_5ms"] = ours.microphone->atLeast5ms;
            state.counters[prefix + "mix_silences_5ms"] = double(ours.silences);
            return true;
        });
    }
    printRows(rows);
    scene.kill();
    scene.waitForFinished(5000);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_RecordSoundSideBySideWithParec)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
} // namespace tavrilune
