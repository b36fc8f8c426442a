#include "core/storage/SupportPathMigration.h"

#include <string>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

const std::string kLegacy = "/Users/u/Library/Application Support/Oberlinth/";
const std::string kModern = "/Users/u/Library/Application Support/Tavrilune/";

TEST(SupportPathMigrationTest, RewritesOnlyTheExactFragment) {
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {kLegacy + "Images/a.png", kModern + "Images/a.png"},
        {"/x/Application Support/Oberlinth/a/Application Support/Oberlinth/b.png",
         "/x/Application Support/Tavrilune/a/Application Support/Tavrilune/b.png"},
        {"/Users/u/Library/Application Support/Oberlinth", "/Users/u/Library/Application Support/Oberlinth"},
        {"/Users/u/Library/Application Support/oberlinth/a.png",
         "/Users/u/Library/Application Support/oberlinth/a.png"},
        {"/Users/u/Library/application support/Oberlinth/a.png",
         "/Users/u/Library/application support/Oberlinth/a.png"},
        {"Images/a.png", "Images/a.png"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SupportPathMigration::rewriteAbsolutePath(c.path), c.expected) << c.path;
    }
}

TEST(SupportPathMigrationTest, RewritesTheThreeStoredPathsAndNothingElse) {
    PersistentDatabase database;
    PersistentClipboardRecord withImage;
    withImage.imagePath = kLegacy + "Images/a.png";
    withImage.text = kLegacy + "Images/a.png";
    withImage.urlString = "file://" + kLegacy + "Images/a.png";
    withImage.preview = kLegacy;
    PersistentClipboardRecord withoutImage;
    database.records = {withImage, withoutImage};
    PersistentQRCodeRecord code;
    code.imagePath = kLegacy + "QRCodes/q.png";
    database.qrCodes = {code};
    database.settings.collageStyle.backgroundImagePath = kLegacy + "Images/bg.png";
    database.settings.screenRecordSettings.outputDirectoryPath = kLegacy + "Movies";

    PersistentDatabase expected = database;
    expected.records[0].imagePath = kModern + "Images/a.png";
    expected.qrCodes[0].imagePath = kModern + "QRCodes/q.png";
    expected.settings.collageStyle.backgroundImagePath = kModern + "Images/bg.png";

    EXPECT_TRUE(SupportPathMigration::migrateStoredPaths(database));
    EXPECT_EQ(database, expected);
    EXPECT_FALSE(SupportPathMigration::migrateStoredPaths(database));
}

TEST(SupportPathMigrationTest, ReportsEachKindOfPathAlone) {
    PersistentDatabase empty;
    EXPECT_FALSE(SupportPathMigration::migrateStoredPaths(empty));

    PersistentDatabase backgroundOnly;
    backgroundOnly.settings.collageStyle.backgroundImagePath = kLegacy + "bg.png";
    EXPECT_TRUE(SupportPathMigration::migrateStoredPaths(backgroundOnly));

    PersistentDatabase codeOnly;
    codeOnly.qrCodes.resize(1);
    codeOnly.qrCodes[0].imagePath = kLegacy + "q.png";
    EXPECT_TRUE(SupportPathMigration::migrateStoredPaths(codeOnly));

    PersistentDatabase current;
    current.records.resize(1);
    current.records[0].imagePath = kModern + "a.png";
    current.qrCodes.resize(1);
    current.qrCodes[0].imagePath = "q.png";
    const PersistentDatabase before = current;
    EXPECT_FALSE(SupportPathMigration::migrateStoredPaths(current));
    EXPECT_EQ(current, before);
}

} // namespace
} // namespace tavrilune
