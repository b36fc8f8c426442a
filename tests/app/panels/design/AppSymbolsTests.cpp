#include "app/panels/design/AppSymbols.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QPainter>
#include <gtest/gtest.h>

#include "DesignTestSupport.h"

#include "core/theme/AppSymbolTable.h"

namespace tavrilune {
namespace {

// Glyph images by name; records what was asked for.
class FakeGlyphSource final : public SymbolGlyphSource {
public:
    std::vector<std::string> iconSetGlyphs;
    std::vector<std::string> systemSymbols;
    QSize glyphSize{20, 20};
    mutable std::vector<std::string> asked;

    QImage iconSetGlyph(std::string_view glyphName, int) const override {
        asked.push_back("set:" + std::string(glyphName));
        return has(iconSetGlyphs, glyphName) ? glyph() : QImage();
    }
    QImage systemSymbol(std::string_view symbolName, int) const override {
        asked.push_back("system:" + std::string(symbolName));
        return has(systemSymbols, symbolName) ? glyph() : QImage();
    }

private:
    static bool has(const std::vector<std::string>& names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    QImage glyph() const {
        QImage image(glyphSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(200, 30, 30));
        return image;
    }
};

int coveredPixels(const QImage& image) {
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            covered += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return covered;
}

bool isTemplate(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) != 0 || qGreen(pixel) != 0 || qBlue(pixel) != 0) {
                return false;
            }
        }
    }
    return true;
}

TEST(AppSymbolsTests, LooksUpTheIconSetThenTheSystemSymbolOfTheNameAskedFor) {
    FakeGlyphSource source;
    source.systemSymbols = {"star", "bell"};

    // In the table, glyph missing from the set: the system symbol of the key, not of the glyph.
    const QImage star = AppSymbols::image("star", 13, 1, source);
    EXPECT_EQ(source.asked, (std::vector<std::string>{"set:star_border", "system:star"}));
    EXPECT_GT(coveredPixels(star), 0);

    source.asked.clear();
    source.iconSetGlyphs = {"push_pin"};
    EXPECT_GT(coveredPixels(AppSymbols::image("pin.fill", 13, 1, source)), 0);
    EXPECT_EQ(source.asked, (std::vector<std::string>{"set:push_pin"}));

    // Not in the table: straight to the system.
    source.asked.clear();
    EXPECT_GT(coveredPixels(AppSymbols::image("bell", 13, 1, source)), 0);
    EXPECT_EQ(source.asked, (std::vector<std::string>{"system:bell"}));
}

TEST(AppSymbolsTests, ResultsAreSquareTemplatesOfTheRequestedSizeEvenWhenNothingIsFound) {
    FakeGlyphSource source;
    source.systemSymbols = {"wide"};
    source.glyphSize = QSize(40, 10);
    const QImage wide = AppSymbols::image("wide", 13, 1, source);
    EXPECT_EQ(wide.size(), QSize(13, 13));
    EXPECT_TRUE(isTemplate(wide));
    EXPECT_EQ(coveredPixels(wide), 13 * 13);

    const QImage nothing = AppSymbols::image("no.such.symbol", 13, 2, source);
    EXPECT_EQ(nothing.size(), QSize(26, 26));
    EXPECT_EQ(nothing.deviceIndependentSize(), QSizeF(13, 13));
    EXPECT_EQ(coveredPixels(nothing), 0);
}

TEST(AppSymbolsTests, EveryNameThePanelsUseDrawsAGlyphFromTheMaterialFont) {
    std::vector<std::string> names;
    for (const auto& [symbol, glyph] : AppSymbolTable::iconSetNames()) {
        names.push_back(symbol);
    }
    for (const char* extra : {"envelope", "lock.shield", "sun.min", "arrow.down.doc.fill", "tray.and.arrow.down.fill",
                              "xmark.circle", "chevron.down", "arrow.up.right.and.arrow.down.left", "bell",
                              "rectangle.topthird.inset.filled", "rectangle.bottomthird.inset.filled",
                              "rectangle.leftthird.inset.filled", "rectangle.rightthird.inset.filled"}) {
        names.push_back(extra);
    }
    std::sort(names.begin(), names.end());
    // A sheet of every symbol with its name, for people to check the glyph choices.
    constexpr int kColumns = 6, kCell = 150, kRow = 56;
    QImage sheet(kColumns * kCell, static_cast<int>((names.size() + kColumns - 1) / kColumns) * kRow,
                 QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont label(QStringLiteral("DejaVu Sans"));
    label.setPixelSize(10);
    painter.setFont(label);
    for (std::size_t index = 0; index < names.size(); ++index) {
        const std::string& name = names[index];
        const QImage image = AppSymbols::image(name, 24);
        EXPECT_EQ(image.size(), QSize(24, 24)) << name;
        EXPECT_GT(coveredPixels(image), 12) << name;
        EXPECT_LT(coveredPixels(image), 24 * 24) << name;
        EXPECT_TRUE(isTemplate(image)) << name;
        const QPoint cell(static_cast<int>(index % kColumns) * kCell, static_cast<int>(index / kColumns) * kRow);
        painter.drawImage(cell + QPoint(kCell / 2 - 12, 6), image);
        painter.drawText(QRect(cell + QPoint(0, 34), QSize(kCell, 18)), Qt::AlignCenter, QString::fromStdString(name));
    }
    painter.end();
    test::keepRender(sheet, QStringLiteral("symbols"));
}

TEST(AppSymbolsTests, FilledVariantsDrawTheSameGlyphExceptWhereTheyMeanSomethingElse) {
    EXPECT_EQ(AppSymbols::image("star", 16), AppSymbols::image("star.fill", 16));
    EXPECT_EQ(AppSymbols::image("trash", 16), AppSymbols::image("trash.fill", 16));
    EXPECT_EQ(AppSymbols::image("inset.filled.rectangle", 16), AppSymbols::image("rectangle.grid.2x2", 16));
    EXPECT_NE(AppSymbols::image("record.circle", 16), AppSymbols::image("record.circle.fill", 16));
    EXPECT_NE(AppSymbols::image("checkmark.circle", 16), AppSymbols::image("checkmark.circle.fill", 16));
    EXPECT_NE(AppSymbols::image("star", 16), AppSymbols::image("star.slash", 16));
    // "收藏" on a record that is no favourite shows the star hollow, not filled.
    const QImage star = AppSymbols::image("star", 24);
    EXPECT_EQ(qAlpha(star.pixel(12, 13)), 0);
}

TEST(AppSymbolsTests, TintingKeepsCoverageAndTakesTheColour) {
    const QImage glyph = AppSymbols::image("xmark", 20);
    const QImage red = AppSymbols::tinted(glyph, QColor(255, 0, 0));
    EXPECT_EQ(coveredPixels(red), coveredPixels(glyph));
    const QRgb centre = red.pixel(10, 10);
    ASSERT_EQ(qAlpha(centre), 255);
    EXPECT_EQ(qRed(centre), 255);
    EXPECT_EQ(qGreen(centre), 0);
}

} // namespace
} // namespace tavrilune
