#pragma once

#include <unistd.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include "app/platform/QtScreens.h"
#include "app/platform/linux/LinuxPlatformInfo.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/X11ScreenGrabber.h"
#include "app/platform/linux/XcbSupport.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/X11Application.h"

namespace tavrilune::testing {

// The pattern_window test tool (tests/x11/helper), once its picture is on screen.
struct PatternWindowProcess {
    std::unique_ptr<PeerProcess> process;
    xcb_window_t window = XCB_NONE;

    // Sends a command and waits until the tool has carried it out.
    void command(const QString& text) const {
        process->write(text + "\n");
        EXPECT_TRUE(process->waitForLine("done " + text)) << text.toStdString();
    }
};

inline PatternWindowProcess startPatternWindow(const QStringList& arguments) {
    PatternWindowProcess result{std::make_unique<PeerProcess>(TAVRILUNE_PATTERN_WINDOW, arguments)};
    const bool ready = processEventsUntil([&] {
        for (const QString& line : result.process->lines()) {
            if (line.startsWith("ready ")) {
                result.window = line.mid(6).toUInt(nullptr, 16);
                return true;
            }
        }
        return result.process->hasExited();
    });
    EXPECT_TRUE(ready && result.window != XCB_NONE) << "pattern_window " << arguments.join(' ').toStdString();
    return result;
}

// A grabber on the test's display with its log lines kept.
class GrabberFixture {
public:
    GrabberFixture()
        : grabber_(std::make_shared<QtMainExecutor>(),
                   std::make_shared<LinuxPlatformInfo>(LinuxPlatformInfo::forThisSession()),
                   [this](DiagnosticLogLevel level, std::string_view message) {
                       std::lock_guard lock(mutex_);
                       lines_.push_back(std::to_string(static_cast<int>(level)) + " " + std::string(message));
                   }) {
        x11::application();
    }

    X11ScreenGrabber& grabber() { return grabber_; }

    // Through the capture queue and back on the main thread, as the capture does it.
    std::optional<QImage> grab(const CaptureScreen& screen) {
        std::optional<std::optional<QImage>> delivered;
        grabber_.grab(screen, [&](std::optional<QImage> image) { delivered = std::move(image); });
        EXPECT_TRUE(processEventsUntil([&] { return delivered.has_value(); }));
        return delivered.value_or(std::nullopt);
    }

    CaptureScreen screenNamed(const std::string& name) {
        for (const CaptureScreen& screen : grabber_.screens()) {
            if (screen.displayIdentifier && screenName(screen) == name) {
                return screen;
            }
        }
        ADD_FAILURE() << "no screen " << name;
        return {};
    }

    // Log messages without their level.
    std::vector<std::string> messages() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> result;
        for (const std::string& line : lines_) {
            result.push_back(line.substr(line.find(' ') + 1));
        }
        return result;
    }

private:
    static std::string screenName(const CaptureScreen& screen);

    std::mutex mutex_;
    std::vector<std::string> lines_;
    X11ScreenGrabber grabber_;
};

inline std::string GrabberFixture::screenName(const CaptureScreen& screen) {
    for (const QScreen* qtScreen : QGuiApplication::screens()) {
        if (QtScreens::screenId(qtScreen) == screen.screen.id) {
            return qtScreen->name().toStdString();
        }
    }
    return {};
}

// Whether `image` holds `expected` byte for byte with its top-left pixel at `at`.
inline ::testing::AssertionResult holdsExactly(const QImage& image, const QImage& expected, QPoint at) {
    if (image.format() != expected.format()) {
        return ::testing::AssertionFailure() << "format " << image.format() << " instead of " << expected.format();
    }
    if (!image.rect().contains(QRect(at, expected.size()))) {
        return ::testing::AssertionFailure() << "the image is too small";
    }
    const auto rowBytes = static_cast<std::size_t>(expected.width()) * 4;
    for (int y = 0; y < expected.height(); ++y) {
        const uchar* row = image.constScanLine(at.y() + y) + static_cast<std::size_t>(at.x()) * 4;
        if (std::memcmp(row, expected.constScanLine(y), rowBytes) != 0) {
            return ::testing::AssertionFailure() << "row " << y << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

// Sets or removes (empty `bytes`) a format-8 property of the root window.
inline void setRootProperty(const std::string& name, const QByteArray& bytes) {
    auto own = XcbSupport::OwnConnection::open();
    ASSERT_TRUE(own.connection);
    xcb_connection_t* c = own.connection.get();
    const xcb_atom_t atom = XcbSupport::internAtoms(c, {name})[0];
    if (bytes.isEmpty()) {
        xcb_delete_property(c, own.root, atom);
    } else {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, own.root, atom, XCB_ATOM_CARDINAL, 8,
                            static_cast<std::uint32_t>(bytes.size()), bytes.constData());
    }
    XcbSupport::roundTrip(c);
}

} // namespace tavrilune::testing
