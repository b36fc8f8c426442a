// How well the recognizer reads the pictures under tests/fixtures/ocr, held against what
// the tesseract command line read from the same pictures (kept beside each picture as
// <name>.cli.txt, read once with `tesseract <name>.png stdout -l chi_sim+eng`).

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "core/support/Text.h"
#include "tests/app/platform/linux/tesseract/RecognizerHarness.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::path(TAVRILUNE_TEST_FIXTURES) / "ocr";

std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

bool isWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

// The text as the comparison reads it: lines trimmed, blank ones dropped, blanks inside a
// line made one, and none beside a CJK character (the engine and the command line space
// Chinese differently, which a reader does not see as an error).
std::vector<std::u32string> normalizedLines(const std::string& text) {
    std::vector<std::u32string> lines;
    std::istringstream stream(text);
    for (std::string raw; std::getline(stream, raw);) {
        const std::u32string line = Text::toUtf32(raw);
        std::u32string collapsed;
        for (char32_t c : line) {
            const bool blank = Text::isWhitespaceOrNewline(c);
            if (blank && (collapsed.empty() || collapsed.back() == U' ')) {
                continue;
            }
            collapsed += blank ? U' ' : c;
        }
        std::u32string result;
        for (std::size_t index = 0; index < collapsed.size(); ++index) {
            if (collapsed[index] == U' ') {
                const bool last = index + 1 == collapsed.size();
                if (result.empty() || last || isWide(result.back()) || isWide(collapsed[index + 1])) {
                    continue;
                }
            }
            result += collapsed[index];
        }
        if (!result.empty()) {
            lines.push_back(std::move(result));
        }
    }
    return lines;
}

std::u32string joined(const std::vector<std::u32string>& lines) {
    std::u32string text;
    for (const std::u32string& line : lines) {
        text += (text.empty() ? U"" : U"\n") + line;
    }
    return text;
}

// The fewest edits that turn `a` into `b`, or, with `intoPart`, into some part of `b`.
std::size_t editDistance(const std::u32string& a, const std::u32string& b, bool intoPart = false) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = intoPart ? 0 : j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return intoPart ? *std::min_element(row.begin(), row.end()) : row[b.size()];
}

// Character errors (edits) per hundred characters of the expected text.
double characterErrorRate(const std::string& expected, const std::string& read) {
    const std::u32string truth = joined(normalizedLines(expected));
    return 100.0 * static_cast<double>(editDistance(truth, joined(normalizedLines(read)))) /
           static_cast<double>(std::max<std::size_t>(truth.size(), 1));
}

// The lines read that are in the expected text nowhere, not even with half of their
// characters misread: lines made up out of pictures, icons and rules.
std::vector<std::string> madeUpLines(const std::string& expected, const std::string& read) {
    const std::u32string truth = joined(normalizedLines(expected));
    std::vector<std::string> madeUp;
    for (const std::u32string& line : normalizedLines(read)) {
        if (editDistance(line, truth, true) * 2 > line.size()) {
            madeUp.push_back(Text::toUtf8(line));
        }
    }
    return madeUp;
}

TEST(RecognitionAccuracy, TheMeasureCountsEditsAndFindsLinesTheTextDoesNotHold) {
    EXPECT_DOUBLE_EQ(characterErrorRate("截图文字\nHello world", " 截 图 文字 \n\nHello   world\n"), 0);
    EXPECT_DOUBLE_EQ(characterErrorRate("abcd", "abxd"), 25);
    EXPECT_DOUBLE_EQ(characterErrorRate("abcd", ""), 100);
    EXPECT_EQ(madeUpLines("Quarterly report 2026\n截图文字识别测试",
                          "Quarterly rep0rt\n截图文\n]\nSee mains eel A\n国字识别"),
              (std::vector<std::string>{"]", "See mains eel A"}));
}

// A dense English page, a dense Chinese page, lines mixing both at two sizes, a page with
// a photo, icons and rules beside five lines, a dark theme with switches, 12 px interface
// text between rules, and a region of one line.
constexpr const char* kFixtures[] = {"dense-english", "dense-chinese", "mixed-lines", "photo-and-icons",
                                     "dark-theme",    "small-ui-12px", "one-line"};

// The engine runs the library's parallel constructs itself; the same engine leaving them
// to the OpenMP runtime reads each fixture to the same lines, words, symbols and boxes.
TEST(RecognitionAccuracy, ReadsEachFixtureAtLeastAsWellAsTheCommandLineAndAsTheOpenMPRuntimeAndMakesNoLinesUp) {
    testing::RecognizerHarness harness;
    testing::RecognizerHarness throughRuntime(TesseractTextRecognizer::defaultDataPath, 4, {},
                                              TAVRILUNE_TESSERACT_OPENMP_ENGINE);
    std::ostringstream table;
    table << std::fixed << std::setprecision(1);
    for (const std::string name : kFixtures) {
        SCOPED_TRACE(name);
        const QImage image(QString::fromStdString((kFolder / (name + ".png")).string()));
        ASSERT_FALSE(image.isNull());
        const std::string expected = readText(kFolder / (name + ".txt"));
        const std::string commandLine = readText(kFolder / (name + ".cli.txt"));
        ASSERT_FALSE(expected.empty());

        const ScreenshotOCRResult result = harness.read(image).value();
        const std::string& read = result.transcript;
        const ScreenshotOCRResult runtimeResult = throughRuntime.read(image).value();
        EXPECT_EQ(read, runtimeResult.transcript);
        EXPECT_TRUE(result.analysis->lines() == runtimeResult.analysis->lines());
        const double rate = characterErrorRate(expected, read);
        const double commandLineRate = characterErrorRate(expected, commandLine);
        table << name << ": program " << rate << " %, command line " << commandLineRate << " %\n";
        EXPECT_LE(rate, commandLineRate + 1) << read;
        EXPECT_EQ(madeUpLines(expected, read), std::vector<std::string>()) << read;
    }
    std::cout << table.str();
}

} // namespace
} // namespace tavrilune
