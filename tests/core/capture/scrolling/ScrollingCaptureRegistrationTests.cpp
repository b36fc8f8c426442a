#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/capture/scrolling/ModuleRegistrar.h"
#include "core/capture/scrolling/ScrollingCaptureFrameAligner.h"
#include "core/capture/scrolling/fftw/PhaseCorrelationRegistrar.h"
#include "tests/core/capture/scrolling/ScrollingTestPages.h"

namespace tavrilune {
namespace {

using Aligner = ScrollingCaptureFrameAligner::Band;
using scrollingtest::solid;
using scrollingtest::textPage;
using T = ScrollingCaptureTranslation;

// Answers registrations from a script in call order: the bands first, then the whole frame.
class ScriptedRegistrar final : public TranslationalRegistrar {
public:
    explicit ScriptedRegistrar(std::vector<std::optional<T>> answers) : answers_(answers.begin(), answers.end()) {}

    std::optional<T> registerImages(const ScrollingCaptureRows& reference, const ScrollingCaptureRows&) override {
        requests.push_back({reference.firstRow, reference.rowCount});
        if (answers_.empty()) {
            return std::nullopt;
        }
        auto answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    std::vector<Aligner> requests;

private:
    std::deque<std::optional<T>> answers_;
};

TEST(ScrollingCaptureFrameAlignerTests, BandsCoverTheFrameFromTopToBottom) {
    using Bands = std::vector<Aligner>;
    EXPECT_EQ(ScrollingCaptureFrameAligner::comparisonBands(96, 600),
              (Bands{{0, 200}, {100, 200}, {200, 200}, {300, 200}, {400, 200}}));
    EXPECT_EQ(ScrollingCaptureFrameAligner::comparisonBands(96, 120),
              (Bands{{0, 80}, {10, 80}, {20, 80}, {30, 80}, {40, 80}}));
    EXPECT_EQ(ScrollingCaptureFrameAligner::comparisonBands(96, 50), (Bands{{0, 50}}));
    EXPECT_TRUE(ScrollingCaptureFrameAligner::comparisonBands(0, 50).empty());
}

struct AlignCase {
    const char* name;
    std::int64_t height;
    std::vector<std::optional<T>> answers;
    std::optional<ScrollingCaptureAlignment> expected;
};

TEST(ScrollingCaptureFrameAlignerTests, DecidesFromBandConsensusOrTheWholeFrame) {
    const auto page = textPage(3, 96, 1200);
    const std::optional<ScrollingCaptureAlignment> none;
    const std::vector<AlignCase> cases{
        {"four of five bands agree",
         600,
         {T{0, 120, 1}, T{0, 121, 1}, T{0, 119, 1}, T{0, 120, 1}, T{0, 40, 1}},
         ScrollingCaptureAlignment::extendDown(120)},
        {"upward by the smallest step",
         1000,
         {T{0, -10, 1}, T{0, -10, 1}, T{0, -10, 1}, T{0, -10, 1}, T{0, -10, 1}},
         ScrollingCaptureAlignment::extendUp(10)},
        {"below the smallest step",
         600,
         {T{0, 4.5, 1}, T{0, 4.5, 1}, T{0, 4.5, 1}, T{0, 4.5, 1}, T{0, 4.5, 1}},
         ScrollingCaptureAlignment::contained()},
        {"horizontal drift",
         600,
         {T{3.5, 60, 1}, T{3.5, 60, 1}, T{3.5, 60, 1}, T{3.5, 60, 1}, T{3.5, 60, 1}, T{3.5, 60, 1}},
         none},
        {"a band at 0.9 h is dropped",
         600,
         {T{0, 540, 1}, T{0, 60, 1}, T{0, 60, 1}, T{0, 60, 1}, T{0, 540, 1}, T{0, 60, 0.95F}},
         ScrollingCaptureAlignment::extendDown(60)},
        {"sure whole frame with two agreeing bands",
         600,
         {T{0, 60, 1}, T{0, 60, 1}, std::nullopt, std::nullopt, std::nullopt, T{0, 60, 0.85F}},
         none},
        {"sure whole frame with three agreeing bands",
         600,
         {T{0, 60, 1}, T{0, 61, 1}, T{0, 62, 1}, std::nullopt, std::nullopt, T{0, 60, 0.85F}},
         ScrollingCaptureAlignment::extendDown(61)},
        {"very sure whole frame alone",
         600,
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, T{0, 90, 0.9F}},
         ScrollingCaptureAlignment::extendDown(90)},
        {"one band at height 50 never reaches a consensus", 50, {T{0, 10, 1}, T{0, 10, 0.89F}}, none},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRegistrar registrar(c.answers);
        const auto previous = page.frame(0, c.height);
        const auto next = page.frame(100, c.height);
        EXPECT_EQ(ScrollingCaptureFrameAligner::alignment(previous, next, registrar), c.expected);
    }
}

TEST(ScrollingCaptureFrameAlignerTests, StillFramesAreIdenticalOrContainedByTheirFeatures) {
    const auto page = textPage(5, 96, 1200);
    const std::vector<std::optional<T>> still(5, T{0, 4.5, 1});
    ScriptedRegistrar same(still);
    EXPECT_EQ(ScrollingCaptureFrameAligner::alignment(page.frame(0, 600), page.frame(0, 600), same),
              ScrollingCaptureAlignment::identical());
    ScriptedRegistrar different(still);
    EXPECT_EQ(ScrollingCaptureFrameAligner::alignment(page.frame(0, 600), page.frame(300, 600), different),
              ScrollingCaptureAlignment::contained());
}

TEST(ScrollingCaptureFrameAlignerTests, FramesOfDifferentSizesAreNotRegistered) {
    const auto page = textPage(5, 96, 1200);
    ScriptedRegistrar registrar({T{0, 60, 1}});
    EXPECT_EQ(ScrollingCaptureFrameAligner::alignment(page.frame(0, 600), page.frame(0, 601), registrar), std::nullopt);
    EXPECT_TRUE(registrar.requests.empty());
}

TEST(PhaseCorrelationRegistrarTests, FindsEveryShiftUpToTheLargestScrollExactly) {
    const auto page = textPage(11, 96, 1800);
    PhaseCorrelationRegistrar registrar;
    const std::int64_t height = 600;
    const auto reference = page.frame(600, height);
    for (std::int64_t shift = -504; shift <= 504; shift += 7) {
        SCOPED_TRACE(shift);
        const auto moving = page.frame(600 + shift, height);
        const auto found =
            registrar.registerImages(ScrollingCaptureRows::all(reference), ScrollingCaptureRows::all(moving));
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->y, static_cast<double>(shift));
        EXPECT_EQ(found->x, 0.0);
        EXPECT_GE(found->confidence, 0.99F);
    }
}

TEST(PhaseCorrelationRegistrarTests, RefusesUnrelatedAndFlatImages) {
    PhaseCorrelationRegistrar registrar;
    const auto one = textPage(1, 96, 300).frame(0, 300);
    const auto other = textPage(2, 96, 300).frame(0, 300);
    const auto unrelated = registrar.registerImages(ScrollingCaptureRows::all(one), ScrollingCaptureRows::all(other));
    if (unrelated) {
        EXPECT_LT(unrelated->confidence, 0.5F);
    }
    const auto flat = solid(96, 300, {200, 200, 200});
    EXPECT_EQ(registrar.registerImages(ScrollingCaptureRows::all(flat), ScrollingCaptureRows::all(flat)), std::nullopt);
    // A band of rows inside a taller buffer is read in place.
    const auto tall = textPage(4, 96, 900).frame(0, 900);
    const auto shifted = textPage(4, 96, 900).frame(30, 600);
    const auto band = registrar.registerImages({&tall, 0, 600}, ScrollingCaptureRows::all(shifted));
    ASSERT_TRUE(band.has_value());
    EXPECT_EQ(band->y, 30.0);
}

// The registrar keeps what it measured of each moving image for the calls that follow; a
// chain of frames, where each moving frame comes back as the next reference, must answer
// exactly what each pair answers on its own. Fresh threads start with nothing kept.
TEST(PhaseCorrelationRegistrarTests, AChainOfFramesAnswersAsEachPairAlone) {
    const auto page = textPage(12, 96, 2400);
    const std::vector<std::int64_t> offsets{0, 90, 90, 260, 200, 700};
    std::vector<ScrollingCapturePixelBuffer> frames;
    for (std::int64_t offset : offsets) {
        frames.push_back(page.frame(offset, 600));
    }
    // The third frame again, as a band of a taller buffer.
    const auto tall = page.frame(30, 700);
    const ScrollingCaptureRows thirdInPlace{&tall, 60, 600};

    std::vector<std::optional<T>> alone;
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        std::thread([&] {
            PhaseCorrelationRegistrar registrar;
            alone.push_back(registrar.registerImages(ScrollingCaptureRows::all(frames[i]),
                                                     ScrollingCaptureRows::all(frames[i + 1])));
        }).join();
    }
    std::vector<std::optional<T>> chained;
    std::optional<T> again;
    std::optional<T> inPlace;
    std::thread([&] {
        PhaseCorrelationRegistrar registrar;
        for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
            chained.push_back(registrar.registerImages(ScrollingCaptureRows::all(frames[i]),
                                                       ScrollingCaptureRows::all(frames[i + 1])));
        }
        // A reference measured several calls ago, among others of its size.
        again = registrar.registerImages(ScrollingCaptureRows::all(frames[3]), ScrollingCaptureRows::all(frames[4]));
        inPlace = registrar.registerImages(thirdInPlace, ScrollingCaptureRows::all(frames[3]));
    }).join();

    EXPECT_EQ(chained, alone);
    EXPECT_EQ(again, alone[3]);
    EXPECT_EQ(inPlace, alone[2]);
    ASSERT_TRUE(alone[1].has_value());
    EXPECT_EQ(alone[1]->y, 0.0);
    ASSERT_TRUE(alone[3].has_value());
    EXPECT_EQ(alone[3]->y, -60.0);
}

// The registrar the program uses loads the module on its first registration and answers as
// the module's registrar does; without a module it answers none, never throws, and reports
// the module missing once however many frames follow.
TEST(ModuleRegistrarTests, RegistersThroughTheModuleOrAnswersNone) {
    const auto page = textPage(6, 96, 900);
    const auto reference = page.frame(200, 400);
    const auto moving = page.frame(237, 400);
    ModuleRegistrar loaded;
    const auto found = loaded.registerImages(ScrollingCaptureRows::all(reference), ScrollingCaptureRows::all(moving));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->y, 37.0);

    std::vector<std::string> reasons;
    ModuleRegistrar missing(std::filesystem::path(TAVRILUNE_TEST_OUTPUT) / "no-such-folder" / "tavrilune_scrolling.so",
                            [&](const std::string& reason) { reasons.push_back(reason); });
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(missing.registerImages(ScrollingCaptureRows::all(reference), ScrollingCaptureRows::all(moving)),
                  std::nullopt);
    }
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons.front().find("tavrilune_scrolling.so"), std::string::npos) << reasons.front();
}

} // namespace
} // namespace tavrilune
