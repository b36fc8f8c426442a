#include "core/diagnostics/DiagnosticLog.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

const Date kJan2 = Date::fromSecondsSince1970(1735787045); // 2025-01-02T03:04:05Z

TEST(DiagnosticLogPolicy, FormatsLevelWithTwoBlanksAndFoldsLineBreaks) {
    EXPECT_EQ(DiagnosticLogPolicy::formatLine(kJan2, DiagnosticLogLevel::error, DiagnosticLogCategory::persist,
                                              "a\r\nb\nc\rd"),
              "2025-01-02T03:04:05Z ERROR  persist a b c d");
    EXPECT_EQ(DiagnosticLogPolicy::formatLine(kJan2, DiagnosticLogLevel::info, DiagnosticLogCategory::launch, ""),
              "2025-01-02T03:04:05Z INFO  launch ");
    EXPECT_EQ(DiagnosticLogPolicy::sanitizeMessage("\r\r\n\n\tx"), "   \tx");
}

TEST(DiagnosticLogPolicy, RotatesOnlyPastTheLimitAndNeverAnEmptyFile) {
    struct Case {
        std::int64_t current;
        std::int64_t incoming;
        bool rotates;
    };
    const Case cases[] = {
        {524'000, 288, false}, {524'000, 289, true}, {0, 1'000'000, false},
        {1, 0, false},         {1, 524'288, true},   {INT64_MAX, INT64_MAX, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiagnosticLogPolicy::shouldRotate(c.current, c.incoming), c.rotates)
            << c.current << " + " << c.incoming;
    }
}

TEST(DiagnosticLogPolicy, APathInsideTheHomeFolderLosesTheUsersName) {
    struct Case {
        const char* path;
        const char* home;
        const char* logged;
    };
    const Case cases[] = {
        {"/home/lin/.local/share/Tavrilune/Images/a.png", "/home/lin", "~/.local/share/Tavrilune/Images/a.png"},
        {"/home/lin/a.png", "/home/lin/", "~/a.png"},
        {"/home/lin", "/home/lin", "~"},
        {"/home/linda/a.png", "/home/lin", "/home/linda/a.png"},
        {"/tmp/a.png", "/home/lin", "/tmp/a.png"},
        {"/a.png", "/", "/a.png"},
        {"/a.png", "", "/a.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiagnosticLogPolicy::pathForLog(c.path, c.home), c.logged) << c.path << " in " << c.home;
    }
}

TEST(DiagnosticLogPolicy, RawValuesAreExactAndCaseSensitive) {
    EXPECT_EQ(fromRawValue<DiagnosticLogLevel>("WARN"), DiagnosticLogLevel::warn);
    EXPECT_EQ(fromRawValue<DiagnosticLogLevel>("warn"), std::nullopt);
    EXPECT_EQ(fromRawValue<DiagnosticLogCategory>("update"), DiagnosticLogCategory::update);
    EXPECT_EQ(fromRawValue<DiagnosticLogCategory>("Update"), std::nullopt);
    EXPECT_EQ(DiagnosticLogPolicy::exportFileName(kJan2), "Tavrilune-diagnostics-20250102-030405.txt");
}

} // namespace
} // namespace tavrilune
