#pragma once

// What the benchmarks that record through the program's session share.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include <QGuiApplication>
#include <QThreadPool>

#include "app/capture/recording/ScreenRecordSession.h"
#include "app/platform/IdleMemoryRelease.h"
#include "app/platform/QtScreens.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/platform/linux/XInput2InputMonitor.h"
#include "bench/SharedFixtures.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"
#include "media/module/pulse/PulseAudioCapture.h"

namespace tavrilune::bench {

// The application of a benchmark that records the display it runs under. The program's
// own heap set-up comes first, so that what a recording leaves behind is measured as the
// program would keep it.
inline QGuiApplication& recordingApplication() {
    static const bool heapConfigured = [] {
        IdleMemoryRelease::configureHeap();
        return true;
    }();
    (void)heapConfigured;
    static int argumentCount = 1;
    static char name[] = "TavriluneRecordingBench";
    static char* arguments[] = {name, nullptr};
    return shared<QGuiApplication>("application", [] {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return std::make_unique<QGuiApplication>(argumentCount, arguments);
    });
}

// The session's services as the program wires them, on the display and sound server this
// process runs under: `source` reads the screen, `folder` takes the temporary files.
inline ScreenRecordServices realRecordServices(std::shared_ptr<RegionFrameSource> source, std::filesystem::path folder,
                                               std::function<void(DiagnosticLogLevel, std::string_view)> log) {
    auto clock = std::make_shared<SystemClock>();
    auto executor = std::make_shared<QtMainExecutor>();
    ScreenRecordServices services;
    services.source = std::move(source);
    services.audio = std::make_shared<PulseAudioCapture>(clock);
    services.input = std::make_shared<XInput2InputMonitor>(executor, clock, [] { return QtScreens::geometry(); });
    services.scheduler = std::make_shared<QtScheduler>();
    services.clock = clock;
    services.mainExecutor = executor;
    services.runDetached = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
    services.files = std::make_shared<PosixFileSystem>();
    services.uuids = std::make_shared<RandomUuidSource>();
    services.temporaryFolder = [folder = std::move(folder)] { return folder; };
    services.log = std::move(log);
    return services;
}

} // namespace tavrilune::bench
