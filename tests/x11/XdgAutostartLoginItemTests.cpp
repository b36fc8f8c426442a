#include "app/platform/linux/XdgAutostartLoginItemService.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Needs no display: it lives here because this program is the one that links the Linux
// implementations.
namespace tavrilune {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

class XdgAutostartTest : public ::testing::Test {
protected:
    XdgAutostartTest() {
        char pattern[] = "/tmp/tavrilune-autostart-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        home = pattern;
        if (const char* previous = std::getenv("XDG_CONFIG_HOME")) {
            savedConfigHome = previous;
        }
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    }
    ~XdgAutostartTest() override {
        if (savedConfigHome) {
            ::setenv("XDG_CONFIG_HOME", savedConfigHome->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        fs::remove_all(home);
    }

    fs::path entry() const { return home / "config" / "autostart" / "local.tavrilune.desktop"; }
    static std::string read(const fs::path& path) {
        std::ifstream stream(path);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    fs::path home;
    std::optional<std::string> savedConfigHome;
    XdgAutostartLoginItemService service;
};

TEST_F(XdgAutostartTest, EnablingWritesAnEntryForThisProgramAndDisablingRemovesIt) {
    EXPECT_EQ(XdgAutostartLoginItemService::entryPath(), entry());
    EXPECT_EQ(service.status(), LaunchAtLoginStatus::notRegistered);

    service.setEnabled(true);
    EXPECT_EQ(service.status(), LaunchAtLoginStatus::enabled);
    const std::string content = read(entry());
    EXPECT_THAT(content, HasSubstr("[Desktop Entry]\nType=Application\n"));
    const fs::path program = fs::read_symlink("/proc/self/exe");
    EXPECT_THAT(content, HasSubstr("Exec=" + XdgAutostartLoginItemService::execValue(program) + "\n"));
    EXPECT_EQ(fs::status(entry()).permissions(), static_cast<fs::perms>(0644));

    service.setEnabled(false);
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_EQ(service.status(), LaunchAtLoginStatus::notRegistered);
    service.setEnabled(false);
}

TEST_F(XdgAutostartTest, AnEntryTheDesktopIsToldToSkipIsNotRegistered) {
    fs::create_directories(entry().parent_path());
    for (const char* skipped : {"Hidden=true", "X-GNOME-Autostart-enabled=false", "Hidden = true"}) {
        std::ofstream(entry()) << "[Desktop Entry]\nType=Application\n" << skipped << "\n";
        EXPECT_EQ(service.status(), LaunchAtLoginStatus::notRegistered) << skipped;
    }
    std::ofstream(entry()) << "[Desktop Entry]\nHidden=false\n[Desktop Action x]\nHidden=true\n";
    EXPECT_EQ(service.status(), LaunchAtLoginStatus::enabled);
}

TEST_F(XdgAutostartTest, AnEntryThatIsASymbolicLinkIsRefusedAndLeftAlone) {
    fs::create_directories(entry().parent_path());
    const fs::path target = home / "elsewhere.desktop";
    std::ofstream(target) << "[Desktop Entry]\nHidden=true\n";
    fs::create_symlink(target, entry());

    for (bool enabled : {true, false}) {
        try {
            service.setEnabled(enabled);
            ADD_FAILURE() << "no refusal";
        } catch (const LoginItemError& error) {
            EXPECT_EQ(error.errorCase(), LoginItemError::Case::symbolicLink);
        }
    }
    EXPECT_TRUE(fs::is_symlink(entry()));
    EXPECT_EQ(read(target), "[Desktop Entry]\nHidden=true\n");
}

TEST_F(XdgAutostartTest, ExecQuotesThePathForTheDesktopEntryFormat) {
    struct Case {
        const char* path;
        const char* exec;
    };
    for (const Case& c :
         {Case{"/usr/bin/tavrilune", R"("/usr/bin/tavrilune")"},
          Case{"/opt/my apps/tavrilune", R"("/opt/my apps/tavrilune")"}, Case{"/opt/100%/t", R"("/opt/100%%/t")"},
          Case{"/opt/a\"b$c`d/t", R"("/opt/a\\"b\\$c\\`d/t")"}, Case{"/opt/a\\b/t", R"("/opt/a\\\\b/t")"}}) {
        EXPECT_EQ(XdgAutostartLoginItemService::execValue(c.path), c.exec) << c.path;
    }
}

} // namespace
} // namespace tavrilune
