#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include "core/capture/scrolling/ScrollingCaptureFrameBuffer.h"
#include "core/capture/scrolling/ScrollingCaptureStitcher.h"
#include "core/capture/scrolling/fftw/PhaseCorrelationRegistrar.h"
#include "tests/core/capture/scrolling/ScrollingTextPages.h"

namespace tavrilune {
namespace {

// Frames of real programs read off an X screen while a wheel turned them one notch at a time
// (several frames a notch, repeats of the frame before dropped), kept in grey, and the page
// each showed read whole from a window tall enough for all of it, cut to the same columns.
struct Recording {
    const char* name;
    // Rows of the page the wheel reached, where it stopped before the page's end.
    std::int64_t reached = 0;
    // Rows of the picture that may show other than the page: a line that changes in place
    // (a caret, a block changing its colour) is taken as one frame showed it.
    std::int64_t changingRows = 0;
};

// The view's own scroll bar or overlay indicator, drawn over the page's last columns while it
// scrolls, is in the picture as the screen showed it.
constexpr std::int64_t kIndicatorColumns = 16;

ScrollingCapturePixelBuffer rgbaOf(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    return ScrollingCapturePixelBuffer(
        rgba.width(), rgba.height(),
        std::vector<std::uint8_t>(rgba.constBits(), rgba.constBits() + rgba.sizeInBytes()));
}

QString folderOf(const char* name) { return QStringLiteral(TAVRILUNE_TEST_FIXTURES "/scrolling/%1").arg(name); }

std::vector<std::shared_ptr<const ScrollingCapturePixelBuffer>> framesOf(const char* name) {
    const QDir folder(folderOf(name));
    std::vector<std::shared_ptr<const ScrollingCapturePixelBuffer>> frames;
    for (const QString& file : folder.entryList({QStringLiteral("[0-9]*.png")}, QDir::Files, QDir::Name)) {
        frames.push_back(std::make_shared<const ScrollingCapturePixelBuffer>(rgbaOf(QImage(folder.filePath(file)))));
    }
    return frames;
}

// A capture of the frames in order, the gap followed as the session follows it.
struct Replay {
    ScrollingCaptureFrameBuffer buffer;
    std::vector<ScrollingCaptureFrameBuffer::FrameResult> results;
    // Each frame's gap state after it was taken, and the frames that closed the gap.
    std::vector<bool> gapAfter;
    std::vector<std::size_t> closedAt;
};

Replay replay(const std::vector<std::shared_ptr<const ScrollingCapturePixelBuffer>>& frames) {
    PhaseCorrelationRegistrar registrar;
    Replay run{ScrollingCaptureFrameBuffer::armed(frames.front()->width(), frames.front()->height()), {}, {}, {}};
    for (const auto& frame : frames) {
        const auto result = run.buffer.take(frame, ScrollingCaptureFrameRows(*frame).registration(96), registrar);
        run.results.push_back(result);
        if (const auto change = run.buffer.followGap(result); change && !*change) {
            run.closedAt.push_back(run.results.size() - 1);
        }
        run.gapAfter.push_back(run.buffer.coverageGapActive);
    }
    return run;
}

// The picture taken: the parts, without the footer.
ScrollingCapturePixelBuffer contentOf(const ScrollingCaptureFrameBuffer& buffer) {
    return ScrollingCaptureStitcher::assembleTrustedParts(buffer.trustedParts, 16384).image;
}

// The rows of the picture that differ from the page rows at the same place (a colour channel
// by more than a rounding), counted to the picture's end or the page's.
std::int64_t rowsUnlikeThePage(const ScrollingCapturePixelBuffer& picture, const ScrollingCapturePixelBuffer& page) {
    const std::int64_t rows = std::min(picture.height(), page.height());
    std::int64_t differing = 0;
    for (std::int64_t row = 0; row < rows; ++row) {
        const std::uint8_t* a = picture.rgba().data() + row * picture.bytesPerRow();
        const std::uint8_t* b = page.rgba().data() + row * page.bytesPerRow();
        for (std::int64_t byte = 0; byte < (picture.width() - kIndicatorColumns) * 4; byte += 4) {
            if (std::abs(int{a[byte]} - int{b[byte]}) > 24) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

// One past the page's last row that shows anything but its background (the colour its right
// edge shows, left of the indicator) inside its border: its last line's end.
std::int64_t inkedRows(const ScrollingCapturePixelBuffer& page) {
    const std::int64_t right = page.width() - kIndicatorColumns - 1;
    for (std::int64_t row = page.height() - 1; row >= 0; --row) {
        const std::uint8_t* pixels = page.rgba().data() + row * page.bytesPerRow();
        for (std::int64_t column = 1; column < right; ++column) {
            if (std::abs(int{pixels[column * 4]} - int{pixels[right * 4]}) > 24) {
                return row + 1;
            }
        }
    }
    return 0;
}

std::string describe(const Replay& run) {
    std::string text;
    for (std::size_t i = 0; i < run.results.size(); ++i) {
        const auto& result = run.results[i];
        text += std::to_string(i) + ":";
        if (!result.alignment) {
            text += "first";
        } else {
            switch (result.alignment->kind()) {
            case ScrollingCaptureAlignment::Kind::extendDown:
                text += "down" + std::to_string(result.alignment->novelRows());
                break;
            case ScrollingCaptureAlignment::Kind::extendUp:
                text += "up" + std::to_string(result.alignment->novelRows());
                break;
            case ScrollingCaptureAlignment::Kind::identical: text += "same"; break;
            case ScrollingCaptureAlignment::Kind::contained: text += "in"; break;
            case ScrollingCaptureAlignment::Kind::unmatched: text += "none"; break;
            }
        }
        text += run.gapAfter[i] ? "(gap) " : " ";
    }
    return text;
}

class RecordedPages : public testing::TestWithParam<Recording> {};

// Every frame of a still or changing page is placed where it scrolled: the picture is the page
// from its top, row for row, every line once and whole, to its last line, and no gap is left
// open. A view's padding or a margin above its buttons stays where it is while the text
// scrolls behind it, so the strips are cut above it; an overlay indicator that shows while
// the view scrolls and fades after, a caret and a block that changes its colour change in
// place and outweigh no long overlap.
TEST_P(RecordedPages, ArePlacedWhereTheyScrolledAndComeOutWhole) {
    const Recording& recording = GetParam();
    const auto frames = framesOf(recording.name);
    ASSERT_GT(frames.size(), 2U);
    const Replay run = replay(frames);
    SCOPED_TRACE(describe(run));
    const auto page = rgbaOf(QImage(folderOf(recording.name) + QStringLiteral("/page.png")));
    const auto picture = contentOf(run.buffer);
    EXPECT_GE(picture.height() + run.buffer.fixedBottomRows,
              recording.reached > 0 ? recording.reached : inkedRows(page));
    EXPECT_LE(rowsUnlikeThePage(picture, page), recording.changingRows);
    EXPECT_FALSE(run.buffer.coverageGapActive);
}

INSTANTIATE_TEST_SUITE_P(ScrollingCaptureRecordedPagesTests, RecordedPages,
                         testing::Values(Recording{"tk10-pad-still"}, Recording{"tk10-nopad-still"},
                                         Recording{"tk10-pad-caret", 0, 20}, Recording{"tk9-pad-anim", 0, 40},
                                         Recording{"tk11-pad-prose"}, Recording{"tk14-nopad-still", 30 * 50 + 552},
                                         Recording{"gtk-view"}, Recording{"gtk-buttons"}, Recording{"xterm-less"},
                                         Recording{"ff-numbered", 1965}),
                         [](const testing::TestParamInfo<Recording>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Pages that repeat take no row on a guess. A table whose rows repeat every ten: no frame
// after the first tells how far the view moved, so the gap opens and stays open, and no
// frame says the view is back. A block of identical lines turned into, to the page's end and
// back: the gap opens in the block and closes on the way back once the view meets the frame
// last taken; whatever was taken is the page from its top, row for row.
TEST(ScrollingCaptureRecordedPagesTests, RepeatingPagesTakeNothingOnAGuessAndTheGapClosesOnTheWayBack) {
    {
        const Replay run = replay(framesOf("tk10-table"));
        SCOPED_TRACE(describe(run));
        EXPECT_EQ(run.buffer.stripCount, 1);
        EXPECT_TRUE(run.buffer.coverageGapActive);
        EXPECT_TRUE(run.closedAt.empty());
    }
    const Replay run = replay(framesOf("tk16-block-back"));
    SCOPED_TRACE(describe(run));
    const auto page = rgbaOf(QImage(folderOf("tk16-block-back") + QStringLiteral("/page.png")));
    EXPECT_EQ(rowsUnlikeThePage(contentOf(run.buffer), page), 0);
    const auto opened = std::find(run.gapAfter.begin(), run.gapAfter.end(), true);
    ASSERT_NE(opened, run.gapAfter.end());
    ASSERT_FALSE(run.closedAt.empty());
    EXPECT_GT(run.closedAt.front(), static_cast<std::size_t>(opened - run.gapAfter.begin()));
    // Every frame on the way back that meets the frame last taken keeps it closed.
    for (std::size_t i = run.closedAt.front(); i < run.results.size(); ++i) {
        if (run.results[i].alignment->kind() != ScrollingCaptureAlignment::Kind::unmatched) {
            EXPECT_FALSE(run.gapAfter[i]) << i;
        }
    }
}

} // namespace
} // namespace tavrilune
