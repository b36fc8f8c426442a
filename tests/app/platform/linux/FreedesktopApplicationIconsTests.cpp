#include "app/platform/linux/FreedesktopApplicationIcons.h"

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

class FreedesktopApplicationIconsTests : public ::testing::Test {
protected:
    FreedesktopApplicationIconsTests() {
        std::filesystem::create_directories(share_ / "applications");
        std::filesystem::create_directories(other_ / "applications");
    }

    void entry(const std::filesystem::path& share, const std::string& id, const std::string& body) {
        std::ofstream(share / "applications" / (id + ".desktop")) << "[Desktop Entry]\n" << body;
    }
    void theme(const std::string& name, const std::string& header, const std::string& directory, int size) {
        const auto folder = share_ / "icons" / name;
        std::filesystem::create_directories(folder / directory);
        std::ofstream(folder / "index.theme")
            << "[Icon Theme]\n"
            << header << "Directories=" << directory << "\n\n[" << directory << "]\nSize=" << size << "\nType=Fixed\n";
    }
    void png(const std::filesystem::path& file, QColor color) {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
    }

    testing::TemporaryFolder folder_;
    std::filesystem::path share_ = folder_.path() / "share";
    std::filesystem::path other_ = folder_.path() / "other";
};

TEST_F(FreedesktopApplicationIconsTests, FindsTheEntryByIdLowerCasedIdOrWindowClass) {
    entry(share_, "org.example.Viewer", "Name=Viewer\nName[zh_CN]=看图\n");
    entry(other_, "firefox-esr", "Name=Browser\nStartupWMClass=Firefox-esr\n");
    entry(other_, "term", "Name=Term\nStartupWMClass=XTerm\nIcon=utilities-terminal\n");
    const std::vector dirs{share_, other_};

    struct Case {
        const char* identity;
        std::optional<std::string> name;
    };
    // The entries are read once: one written after the index was made is not found.
    const DesktopEntryIndex index(dirs);
    entry(share_, "later", "Name=Later\n");
    for (const Case& c : {Case{"org.example.Viewer", "看图"}, Case{"Firefox-ESR", "Browser"}, Case{"xterm", "Term"},
                          Case{"nothing", std::nullopt}, Case{"../applications/term", std::nullopt}}) {
        SCOPED_TRACE(c.identity);
        const auto found = index.find(c.identity);
        EXPECT_EQ(found ? found->name : std::nullopt, c.name);
    }
    EXPECT_FALSE(index.find("later"));
}

TEST_F(FreedesktopApplicationIconsTests, ResolvesIconsThroughTheThemeItsParentsAndFilePaths) {
    theme("Custom", "Inherits=Base\n", "24x24/apps", 24);
    theme("Base", "", "32x32/apps", 32);
    theme("hicolor", "", "scalable/apps", 48);
    png(share_ / "icons/Base/32x32/apps/inherited.png", Qt::green);
    std::ofstream(share_ / "icons/hicolor/scalable/apps/vector.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#0000ff"/></svg>)";
    png(folder_.path() / "absolute.png", Qt::red);
    entry(share_, "inherits", "Icon=inherited\n");
    entry(share_, "vector", "Icon=vector\n");
    entry(share_, "absolute", "Icon=" + (folder_.path() / "absolute.png").string() + "\n");
    entry(share_, "noicon", "Name=No icon\n");
    FreedesktopApplicationIcons icons("Custom", {share_});

    struct Case {
        const char* identity;
        QColor centre; // invalid: no icon
    };
    for (const Case& c : {Case{"inherits", Qt::green}, Case{"vector", Qt::blue}, Case{"absolute", Qt::red},
                          Case{"noicon", QColor()}, Case{"missing", QColor()}}) {
        SCOPED_TRACE(c.identity);
        const QImage icon = icons.applicationIcon(c.identity, 32);
        ASSERT_EQ(icon.isNull(), !c.centre.isValid());
        if (!icon.isNull()) {
            EXPECT_EQ(icon.size(), QSize(32, 32));
            EXPECT_EQ(icon.pixelColor(16, 16), c.centre);
        }
    }
    EXPECT_FALSE(icons.themedIcon(QStringLiteral("vector"), 32).isNull());
}

} // namespace
} // namespace tavrilune
