#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/platform/linux/LinuxPlatformInfo.h"
#include "app/platform/linux/XdgMailComposer.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

using testing::TemporaryFolder;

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
    const fs::path osRelease = folder.path() / "os-release";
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
    EXPECT_EQ(LinuxPlatformInfo("", folder.path() / "absent").operatingSystemVersion(), kernel);
}

TEST(LinuxPlatformInfo, CountsProcessesRunningTheSameExecutable) {
    TemporaryFolder proc;
    const auto process = [&](const std::string& name, const std::string& executable) {
        fs::create_directories(proc.path() / name);
        fs::create_symlink(executable, proc.path() / name / "exe");
    };
    process("self", "/opt/tavrilune/tavrilune");
    process("10", "/opt/tavrilune/tavrilune");
    process("11", "/opt/tavrilune/tavrilune (deleted)"); // still running an updated binary
    process("12", "/usr/bin/other");
    process("net", "/opt/tavrilune/tavrilune");
    fs::create_directories(proc.path() / "13"); // a process whose executable cannot be read

    EXPECT_EQ(LinuxPlatformInfo("", "/nonexistent", proc.path()).runningInstanceCount(), 2);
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
        return XdgMailComposer(commands);
    }

    std::optional<std::string> handler;
    std::vector<Launch> launches;
};

TEST_F(XdgMailComposerTest, NamesTheHandlerAndWhetherItTakesFiles) {
    using Handler = MailComposer::Handler;
    const std::pair<std::optional<std::string>, std::optional<Handler>> cases[] = {
        {"thunderbird.desktop\n", Handler{"thunderbird.desktop", true}},
        {"org.mozilla.Thunderbird.desktop\n", Handler{"org.mozilla.Thunderbird.desktop", true}},
        {"org.gnome.Evolution.desktop\n", Handler{"org.gnome.Evolution.desktop", true}},
        {"org.kde.kmail2.desktop\n", Handler{"org.kde.kmail2.desktop", true}},
        {"org.gnome.Geary.desktop\n", Handler{"org.gnome.Geary.desktop", false}},
        {"\n", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [answer, expected] : cases) {
        handler = answer;
        EXPECT_EQ(composer().defaultMailHandler(), expected) << answer.value_or("(no answer)");
    }
}

TEST_F(XdgMailComposerTest, HandsTheFileToXdgEmailAndTheLinkToXdgOpen) {
    EXPECT_TRUE(composer().composeWithAttachment("a@b.example", "主题", "正文\n第二行", "/tmp/d.txt"));
    EXPECT_TRUE(composer().openMailLink("mailto:a@b.example?subject=s%201"));
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].program, "xdg-email");
    EXPECT_EQ(launches[0].arguments,
              (XdgMailComposer::Arguments{"--utf8", "--subject", "主题", "--body", "正文\n第二行", "--attach",
                                          "/tmp/d.txt", "a@b.example"}));
    EXPECT_EQ(launches[1].program, "xdg-open");
    EXPECT_EQ(launches[1].arguments, (XdgMailComposer::Arguments{"mailto:a@b.example?subject=s%201"}));
}

} // namespace
} // namespace tavrilune
