#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <gtest/gtest.h>

#include "core/capture/scrolling/ScrollingCaptureFrameBuffer.h"
#include "core/capture/scrolling/ScrollingCaptureStitcher.h"
#include "core/capture/scrolling/fftw/PhaseCorrelationRegistrar.h"

namespace tavrilune {
namespace {

// The corpus: draws of a generator (scripts/scrolling-corpus/generate) that drove real
// programs under a private X server across programs, fonts, regions, things that move on
// their own, the wheel's pace and the machine's load. Each draw keeps the frames a capture
// saw, in grey (the region's picture frozen when the capture began, then the frames read
// off the screen, repeats dropped), the page read whole from a window tall enough for all of
// it, and what the page tells: the rows the wheel reached, the cells that change on their
// own (a caret, a spinner, a picture), the columns a scroll bar or indicator covers and the
// rows that repeat so that no frame inside them can be placed.
struct Draw {
    std::string name;
    std::vector<std::shared_ptr<const ScrollingCapturePixelBuffer>> frames;
    QImage page;
    std::int64_t frameCount = 0;
    std::int64_t reachedRows = 0;
    std::vector<std::array<std::int64_t, 2>> ignoredColumns;
    std::vector<std::array<std::int64_t, 4>> changingCells;
    std::vector<std::array<std::int64_t, 2>> ambiguousRows;
};

// A grey level differs from another where it differs by more than a rounding.
constexpr int kTolerance = 24;

// SCROLLING_CORPUS names another folder of draws, such as draws kept out of the fixtures to
// try a rule on pages it was not made on.
QString corpusFolder() {
    const QString other = qEnvironmentVariable("SCROLLING_CORPUS");
    return other.isEmpty() ? QStringLiteral(TAVRILUNE_TEST_FIXTURES "/scrolling-corpus") : other;
}

std::vector<std::int64_t> integers(const QJsonValue& value) {
    std::vector<std::int64_t> out;
    for (const QJsonValue& item : value.toArray()) {
        out.push_back(item.toInteger());
    }
    return out;
}

template <std::size_t N>
std::vector<std::array<std::int64_t, N>> tuples(const QJsonValue& value) {
    std::vector<std::array<std::int64_t, N>> out;
    for (const QJsonValue& item : value.toArray()) {
        const std::vector<std::int64_t> numbers = integers(item);
        std::array<std::int64_t, N> tuple{};
        std::copy_n(numbers.begin(), std::min(N, numbers.size()), tuple.begin());
        out.push_back(tuple);
    }
    return out;
}

// Qt's conversions do the per-pixel work: the tests' own code is built without optimising.
ScrollingCapturePixelBuffer rgbaOfGrey(const std::vector<std::uint8_t>& grey, std::int64_t width, std::int64_t height) {
    const QImage rgba = QImage(grey.data(), static_cast<int>(width), static_cast<int>(height),
                               static_cast<qsizetype>(width), QImage::Format_Grayscale8)
                            .convertToFormat(QImage::Format_RGBA8888);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height * 4));
    for (std::int64_t row = 0; row < height; ++row) {
        std::memcpy(bytes.data() + row * width * 4, rgba.constScanLine(static_cast<int>(row)),
                    static_cast<std::size_t>(width * 4));
    }
    return ScrollingCapturePixelBuffer(width, height, std::move(bytes));
}

// Adds a stored difference to a frame byte by byte, modulo 256, eight bytes at a time.
void addDifference(std::uint8_t* into, const std::uint8_t* difference, std::int64_t count) {
    constexpr std::uint64_t kLow = 0x7f7f7f7f7f7f7f7fULL;
    std::int64_t at = 0;
    for (; at + 8 <= count; at += 8) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, into + at, 8);
        std::memcpy(&b, difference + at, 8);
        const std::uint64_t sum = ((a & kLow) + (b & kLow)) ^ ((a ^ b) & ~kLow);
        std::memcpy(into + at, &sum, 8);
    }
    for (; at < count; ++at) {
        into[at] = static_cast<std::uint8_t>(into[at] + difference[at]);
    }
}

// The frames are stacked in grey pictures, read in the order of their names; a frame listed
// as a difference holds its difference from the frame before, modulo 256.
Draw load(const QString& folder) {
    QFile file(folder + QStringLiteral("/manifest.json"));
    file.open(QIODevice::ReadOnly);
    const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
    Draw draw;
    draw.name = manifest.value(QStringLiteral("name")).toString().toStdString();
    draw.reachedRows = manifest.value(QStringLiteral("reachedRows")).toInteger();
    draw.ignoredColumns = tuples<2>(manifest.value(QStringLiteral("ignoredColumns")));
    draw.changingCells = tuples<4>(manifest.value(QStringLiteral("changingCells")));
    draw.ambiguousRows = tuples<2>(manifest.value(QStringLiteral("ambiguousRows")));
    const std::int64_t width = manifest.value(QStringLiteral("frameWidth")).toInteger();
    const std::int64_t height = manifest.value(QStringLiteral("frameHeight")).toInteger();
    const std::int64_t count = manifest.value(QStringLiteral("frameCount")).toInteger();
    draw.frameCount = count;
    std::vector<bool> delta(static_cast<std::size_t>(count), false);
    for (const std::int64_t index : integers(manifest.value(QStringLiteral("deltaFrames")))) {
        delta.at(static_cast<std::size_t>(index)) = true;
    }
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width * height));
    const QDir files(folder);
    std::int64_t index = 0;
    for (const QString& name : files.entryList({QStringLiteral("frames-*.png")}, QDir::Files, QDir::Name)) {
        const QImage stack = QImage(files.filePath(name)).convertToFormat(QImage::Format_Grayscale8);
        for (std::int64_t first = 0; first + height <= stack.height() && index < count; first += height, ++index) {
            for (std::int64_t row = 0; row < height; ++row) {
                const std::uint8_t* stored = stack.constScanLine(static_cast<int>(first + row));
                std::uint8_t* into = frame.data() + row * width;
                if (delta[static_cast<std::size_t>(index)]) {
                    addDifference(into, stored, width);
                } else {
                    std::memcpy(into, stored, static_cast<std::size_t>(width));
                }
            }
            draw.frames.push_back(
                std::make_shared<const ScrollingCapturePixelBuffer>(rgbaOfGrey(frame, width, height)));
        }
    }
    draw.page = QImage(folder + QStringLiteral("/page.png")).convertToFormat(QImage::Format_Grayscale8);
    return draw;
}

// A capture of the frames in order, the gap followed as the session follows it, and the
// picture's height where the gap last opened.
struct Replay {
    ScrollingCaptureFrameBuffer buffer;
    std::optional<std::int64_t> gapOpenedAt;
};

std::int64_t takenRows(const ScrollingCaptureFrameBuffer& buffer) {
    std::int64_t rows = 0;
    for (const ScrollingCapturePixelBuffer& part : buffer.trustedParts) {
        rows += part.height();
    }
    return rows;
}

Replay replay(const std::vector<std::shared_ptr<const ScrollingCapturePixelBuffer>>& frames) {
    PhaseCorrelationRegistrar registrar;
    Replay run{ScrollingCaptureFrameBuffer::armed(frames.front()->width(), frames.front()->height()), {}};
    for (const auto& frame : frames) {
        const auto result = run.buffer.take(frame, ScrollingCaptureFrameRows(*frame).registration(96), registrar);
        if (const auto change = run.buffer.followGap(result)) {
            run.gapOpenedAt = *change ? std::optional<std::int64_t>(takenRows(run.buffer)) : std::nullopt;
        }
    }
    return run;
}

// What the page says of the picture a draw's capture assembled.
class Judge {
public:
    explicit Judge(const Draw& draw)
        : draw_(draw),
          width_(draw.page.width()),
          compared_(static_cast<std::size_t>(draw.page.width()) * static_cast<std::size_t>(draw.page.height()), 1) {
        const std::int64_t height = draw.page.height();
        for (const auto& [from, to] : draw.ignoredColumns) {
            blank(from, 0, to, height);
        }
        for (const auto& [x0, y0, x1, y1] : draw.changingCells) {
            blank(x0, y0, x1, y1);
        }
    }

    // Whether a cell of the page is one to compare: not under a scroll bar or indicator, not
    // one that changes on its own.
    bool compared(std::int64_t column, std::int64_t row) const {
        return compared_[static_cast<std::size_t>(row * width_ + column)] != 0;
    }

    // The first row of the picture unlike the page's row at the same place.
    std::optional<std::int64_t> firstWrongRow(const ScrollingCapturePixelBuffer& picture) const {
        const std::int64_t rows = std::min<std::int64_t>(picture.height(), draw_.page.height());
        const std::int64_t columns = std::min<std::int64_t>(picture.width(), width_);
        for (std::int64_t row = 0; row < rows; ++row) {
            const std::uint8_t* taken = picture.rgba().data() + row * picture.bytesPerRow();
            const std::uint8_t* page = draw_.page.constScanLine(static_cast<int>(row));
            for (std::int64_t column = 0; column < columns; ++column) {
                if (std::abs(int{taken[column * 4]} - int{page[column]}) > kTolerance && compared(column, row)) {
                    return row;
                }
            }
        }
        return std::nullopt;
    }

    // One past the last row the wheel reached that shows anything but one colour: a picture
    // whole to there holds every line the capture saw, blank rows below it aside.
    std::int64_t inkedRows() const {
        const std::int64_t reached = std::min<std::int64_t>(draw_.reachedRows, draw_.page.height());
        for (std::int64_t row = reached - 1; row >= 0; --row) {
            const std::uint8_t* page = draw_.page.constScanLine(static_cast<int>(row));
            int low = 255;
            int high = 0;
            for (std::int64_t column = 0; column < width_; ++column) {
                if (compared(column, row)) {
                    low = std::min<int>(low, page[column]);
                    high = std::max<int>(high, page[column]);
                }
            }
            if (high - low > kTolerance) {
                return row + 1;
            }
        }
        return 0;
    }

    // Rows the page cannot place a frame in: a gap may show there.
    bool ambiguous(std::int64_t row) const {
        return std::any_of(draw_.ambiguousRows.begin(), draw_.ambiguousRows.end(),
                           [row](const auto& span) { return row >= span[0] && row <= span[1]; });
    }

private:
    void blank(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
        x0 = std::clamp<std::int64_t>(x0, 0, width_);
        x1 = std::clamp<std::int64_t>(x1, x0, width_);
        y0 = std::max<std::int64_t>(y0, 0);
        y1 = std::min<std::int64_t>(y1, draw_.page.height());
        for (std::int64_t row = y0; row < y1; ++row) {
            std::memset(compared_.data() + row * width_ + x0, 0, static_cast<std::size_t>(x1 - x0));
        }
    }

    const Draw& draw_;
    std::int64_t width_;
    std::vector<std::uint8_t> compared_;
};

struct Verdict {
    bool passed = false;
    bool whole = false;
    std::string why;
};

// A draw passes when its picture is the page from its top, row for row, down to the last
// line the wheel reached, with no gap left open; or, where the page repeats so that no frame
// can tell how far it moved, when the gap shows at that place and every row taken is right.
Verdict judge(const Draw& draw) {
    if (draw.frames.size() < 2 || static_cast<std::int64_t>(draw.frames.size()) != draw.frameCount ||
        draw.page.isNull()) {
        return {false, false, "its frames or its page could not be read"};
    }
    const Replay run = replay(draw.frames);
    const ScrollingCapturePixelBuffer picture =
        ScrollingCaptureStitcher::assembleTrustedParts(run.buffer.trustedParts, 1 << 20).image;
    // SCROLLING_CORPUS_PICTURES names a folder to keep each draw's assembled picture in.
    if (const QString kept = qEnvironmentVariable("SCROLLING_CORPUS_PICTURES"); !kept.isEmpty()) {
        QImage(picture.rgba().data(), static_cast<int>(picture.width()), static_cast<int>(picture.height()),
               static_cast<qsizetype>(picture.bytesPerRow()), QImage::Format_RGBA8888)
            .save(QDir(kept).filePath(QString::fromStdString(draw.name) + QStringLiteral(".png")));
    }
    const Judge page(draw);
    const std::int64_t needed = page.inkedRows();
    const std::string rows =
        " (picture " + std::to_string(picture.height()) + " rows, page reached " + std::to_string(needed) + ")";
    if (const auto wrong = page.firstWrongRow(picture)) {
        return {false, false, "first wrong row " + std::to_string(*wrong) + rows};
    }
    const bool whole = picture.height() >= needed;
    if (run.buffer.coverageGapActive) {
        const std::int64_t at = run.gapOpenedAt.value_or(picture.height());
        if (page.ambiguous(at)) {
            return {true, whole, {}};
        }
        return {false, whole, "gap open at row " + std::to_string(at) + ", where the page does not repeat" + rows};
    }
    if (!whole) {
        return {false, false, "ends at row " + std::to_string(picture.height()) + " without a gap" + rows};
    }
    return {true, true, {}};
}

std::vector<QString> drawFolders() {
    const QDir corpus(corpusFolder());
    std::vector<QString> folders;
    for (const QString& name : corpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        folders.push_back(corpus.filePath(name));
    }
    return folders;
}

// The draws are replayed in parts, each its own test, so that the sanitized build's shards
// share them out.
constexpr int kParts = 8;

// The draws this process replayed, all parts together, said once at its end.
struct Tally {
    int draws = 0;
    int whole = 0;
    int passed = 0;
};

Tally& tally() {
    static Tally counted;
    return counted;
}

class TallyReport : public testing::Environment {
public:
    void TearDown() override {
        if (tally().draws > 0) {
            std::printf("corpus: %d of %d draws whole, %d of %d as the page allows\n", tally().whole, tally().draws,
                        tally().passed, tally().draws);
        }
    }
};

const testing::Environment* const kTallyReport = testing::AddGlobalTestEnvironment(new TallyReport);

class ScrollingCaptureCorpus : public testing::TestWithParam<int> {};

// Every draw comes out whole, or, only where the page repeats, with the gap at that place and
// nothing wrong taken: no seam loses, cuts or doubles a line without the gap there.
TEST_P(ScrollingCaptureCorpus, EveryDrawComesOutWholeOrWithTheGapWhereThePageRepeats) {
    const std::vector<QString> folders = drawFolders();
    ASSERT_FALSE(folders.empty()) << "no draws in " << corpusFolder().toStdString();
    int draws = 0;
    int whole = 0;
    int passed = 0;
    std::string failures;
    for (std::size_t index = static_cast<std::size_t>(GetParam()); index < folders.size(); index += kParts) {
        const Draw draw = load(folders[index]);
        const Verdict verdict = judge(draw);
        ++draws;
        whole += verdict.whole && verdict.passed ? 1 : 0;
        passed += verdict.passed ? 1 : 0;
        if (!verdict.passed) {
            failures += "  " + draw.name + ": " + verdict.why + "\n";
        }
    }
    tally().draws += draws;
    tally().whole += whole;
    tally().passed += passed;
    std::printf("part %d of the corpus: %d of %d draws whole, %d of %d as the page allows\n%s", GetParam() + 1, whole,
                draws, passed, draws, failures.c_str());
    EXPECT_EQ(passed, draws) << "the draws above did not come out as their pages allow";
}

INSTANTIATE_TEST_SUITE_P(ScrollingCaptureCorpusTests, ScrollingCaptureCorpus, testing::Range(0, kParts));

} // namespace
} // namespace tavrilune
