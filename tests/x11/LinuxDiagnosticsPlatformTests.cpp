#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "app/platform/FileReveal.h"
#include "app/platform/linux/LinuxPlatformInfo.h"
#include "app/platform/linux/XdgMailComposer.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

class TemporaryFolder {
public:
    TemporaryFolder() {
        char pattern[] = "/tmp/tavrilune-platform-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) path = pattern;
    }
    ~TemporaryFolder() { fs::remove_all(path); }
    fs::path path;
};

std::string kernelRelease() {
    struct utsname names {};
    ::uname(&names);
    return names.release;
}

TEST(LinuxPlatformInfo, ReportsThisProcess) {
    LinuxPlatformInfo info = LinuxPlatformInfo::forThisSession();
    EXPECT_EQ(info.processIdentifier(), ::getpid());
    EXPECT_EQ(info.executablePath(), fs::read_symlink("/proc/self/exe").string());
    EXPECT_GE(info.runningInstanceCount(), 1);
    EXPECT_FALSE(info.version().empty());
}

TEST(LinuxPlatformInfo, NamesTheSystemFromOsReleaseAndTheKernel) {
    TemporaryFolder folder;
    const fs::path osRelease = folder.path / "os-release";
    const std::string kernel = "Linux " + kernelRelease();
    struct Case {
        const char* content;
        std::string expected;
    };
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm), " + kernel},
        {"PRETTY_NAME='Arch Linux'\n", "Arch Linux, " + kernel},
        {"PRETTY_NAME=Plain\n", "Plain, " + kernel},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\", " + kernel},
        {"NAME=Nothing pretty\n", kernel},
    };
    for (const auto& c : cases) {
        std::ofstream(osRelease) << c.content;
        EXPECT_EQ(LinuxPlatformInfo("", osRelease).operatingSystemVersion(), c.expected) << c.content;
    }
    EXPECT_EQ(LinuxPlatformInfo("", folder.path / "absent").operatingSystemVersion(), kernel);
}

TEST(LinuxPlatformInfo, CountsProcessesRunningTheSameExecutable) {
    TemporaryFolder proc;
    const auto process = [&](const std::string& name, const std::string& executable) {
        fs::create_directories(proc.path / name);
        fs::create_symlink(executable, proc.path / name / "exe");
    };
    process("self", "/opt/tavrilune/tavrilune");
    process("10", "/opt/tavrilune/tavrilune");
    process("11", "/opt/tavrilune/tavrilune (deleted)"); // still running an updated binary
    process("12", "/usr/bin/other");
    process("net", "/opt/tavrilune/tavrilune");
    fs::create_directories(proc.path / "13"); // a process whose executable cannot be read

    EXPECT_EQ(LinuxPlatformInfo("", "/nonexistent", proc.path).runningInstanceCount(), 2);
}

TEST(LinuxPlatformInfo, WithoutDisplayNeitherPermissionHolds) {
    LinuxPlatformInfo info("");
    EXPECT_FALSE(info.isAccessibilityTrusted());
    EXPECT_FALSE(info.isScreenCaptureGranted());
    LinuxPlatformInfo unreachable(":4095");
    EXPECT_FALSE(unreachable.isAccessibilityTrusted());
    EXPECT_FALSE(unreachable.isScreenCaptureGranted());
}

TEST(LinuxPlatformInfo, XServerWithXTestGrantsBothPermissions) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && *display != '\0') << "runs only under scripts/x11-session";
    LinuxPlatformInfo info(display);
    EXPECT_TRUE(info.isAccessibilityTrusted());
    EXPECT_TRUE(info.isScreenCaptureGranted());
}

class RecordingReveal final : public FileReveal {
public:
    void reveal(const fs::path& item) override { revealed.push_back(item); }
    std::vector<fs::path> revealed;
};

struct Launch {
    std::string program;
    XdgMailComposer::Arguments arguments;
};

class XdgMailComposerTest : public ::testing::Test {
protected:
    XdgMailComposer composer() {
        XdgMailComposer::Commands commands;
        commands.output = [this](const std::string& program, const XdgMailComposer::Arguments& arguments) {
            EXPECT_EQ(program, "xdg-mime");
            EXPECT_EQ(arguments, (XdgMailComposer::Arguments{"query", "default", "x-scheme-handler/mailto"}));
            return handler;
        };
        commands.start = [this](const std::string& program, const XdgMailComposer::Arguments& arguments) {
            launches.push_back({program, arguments});
            return true;
        };
        return XdgMailComposer(reveal, commands);
    }

    std::optional<std::string> handler;
    std::vector<Launch> launches;
    std::shared_ptr<RecordingReveal> reveal = std::make_shared<RecordingReveal>();
};

TEST_F(XdgMailComposerTest, AttachesOnlyWithMailProgramsThatTakeFiles) {
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {"thunderbird.desktop\n", true},
        {"org.mozilla.Thunderbird.desktop\n", true},
        {"org.gnome.Evolution.desktop\n", true},
        {"org.kde.kmail2.desktop\n", true},
        {"org.gnome.Geary.desktop\n", false},
        {"firefox.desktop\n", false},
        {"", false},
        {std::nullopt, false},
    };
    for (const auto& [desktopId, attaches] : cases) {
        handler = desktopId;
        EXPECT_EQ(composer().attachesFiles(), attaches) << desktopId.value_or("(no answer)");
    }
}

TEST_F(XdgMailComposerTest, HandsTheFileToXdgEmail) {
    handler = "thunderbird.desktop\n";
    EXPECT_TRUE(composer().compose("a@b.example", "主题", "正文\n第二行", "/tmp/d.txt"));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, "xdg-email");
    EXPECT_EQ(launches[0].arguments, (XdgMailComposer::Arguments{"--utf8", "--subject", "主题", "--body",
                                                                 "正文\n第二行", "--attach", "/tmp/d.txt",
                                                                 "a@b.example"}));
    EXPECT_TRUE(reveal->revealed.empty());
}

TEST_F(XdgMailComposerTest, OtherwiseOpensAMailtoLinkAndShowsTheFile) {
    handler = "org.gnome.Geary.desktop\n";
    EXPECT_TRUE(composer().compose("a@b.example", "s 1", "b+2", "/tmp/d.txt"));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, "xdg-open");
    EXPECT_EQ(launches[0].arguments, (XdgMailComposer::Arguments{"mailto:a@b.example?subject=s%201&body=b%2B2"}));
    EXPECT_EQ(reveal->revealed, (std::vector<fs::path>{"/tmp/d.txt"}));
}

} // namespace
} // namespace tavrilune
