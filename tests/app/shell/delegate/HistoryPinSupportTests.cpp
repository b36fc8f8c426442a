#include "app/capture/pins/HistoryPinSupport.h"

#include <QDir>

#include "DelegateTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"
#include "tests/support/TestRenders.h"

namespace tavrilune {
namespace {

QString inFolder(const testing::TemporaryFolder& folder, const std::string& name) {
    return QString::fromStdString((folder.path() / name).string());
}

std::string writePng(const testing::TemporaryFolder& folder, const std::string& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    EXPECT_TRUE(image.save(inFolder(folder, name), "PNG"));
    return (folder.path() / name).string();
}

ClipboardRecord recordOf(ClipboardKind kind, std::optional<std::string> text,
                         std::optional<std::string> imagePath = std::nullopt) {
    return testing::recordFixture(Uuid{}, kind, "preview", std::move(text), "https://example.com",
                                  std::move(imagePath));
}

// Whether anything other than the card's fill lies inside its padding.
bool drawsText(const QImage& card) {
    const QColor fill = card.pixelColor(card.width() / 2, 4);
    for (int y = 28; y < card.height() - 28; ++y) {
        for (int x = 36; x < card.width() - 36; ++x) {
            if (card.pixelColor(x, y) != fill) {
                return true;
            }
        }
    }
    return false;
}

TEST(HistoryPinSupportTests, PreparesEachKindOfRecord) {
    const testing::TemporaryFolder folder;
    const std::string wide = writePng(folder, "wide.png", {1600, 800});
    const std::string square = writePng(folder, "square.png", {100, 100});
    const std::string dot = writePng(folder, "dot.png", {1, 1});
    const std::string notes = (folder.path() / "notes.txt").string();

    struct Case {
        const char* name;
        ClipboardRecord record;
        std::optional<QSizeF> displaySize; // none: no picture at all
    };
    const std::vector<Case> cases = {
        {"wide image", recordOf(ClipboardKind::image, std::nullopt, wide), QSizeF(520, 260)},
        {"small image not enlarged", recordOf(ClipboardKind::image, std::nullopt, square), QSizeF(100, 100)},
        {"one pixel", recordOf(ClipboardKind::image, std::nullopt, dot), QSizeF(1, 1)},
        {"image without path", recordOf(ClipboardKind::image, std::nullopt), std::nullopt},
        {"undecodable image", recordOf(ClipboardKind::image, std::nullopt, notes), std::nullopt},
        {"blank text", recordOf(ClipboardKind::text, " \n\t \n"), std::nullopt},
        {"one picture file", recordOf(ClipboardKind::file, square), QSizeF(100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = HistoryPinSupport::prepare(c.record);
        ASSERT_EQ(picture.has_value(), c.displaySize.has_value());
        if (picture) {
            EXPECT_EQ(picture->displaySize, *c.displaySize);
        }
    }
}

TEST(HistoryPinSupportTests, CardsShowTheRecordsTextNotItsLink) {
    const QString folderText = QStringLiteral("/home/u/a.txt\n/home/u/b/\n/home/u/c.pdf");
    const auto link = HistoryPinSupport::prepare(recordOf(ClipboardKind::link, "  see this  "));
    const auto sameText = HistoryPinSupport::textCard(QStringLiteral("see this"));
    ASSERT_TRUE(link && sameText);
    EXPECT_EQ(link->image, sameText->image);

    const auto files = HistoryPinSupport::prepare(recordOf(ClipboardKind::file, folderText.toStdString()));
    const auto names = HistoryPinSupport::textCard(QStringLiteral("a.txt\nb\nc.pdf"));
    ASSERT_TRUE(files && names);
    EXPECT_EQ(files->image, names->image);

    const auto oneWord = HistoryPinSupport::textCard(QStringLiteral("word"));
    ASSERT_TRUE(oneWord);
    EXPECT_LT(oneWord->displaySize.width(), 340 + 36);
    EXPECT_EQ(oneWord->image.size(), (oneWord->displaySize * 2).toSize());
    EXPECT_TRUE(drawsText(oneWord->image));
    testing::keepRender(oneWord->image, QStringLiteral("pin-card-word"));
}

TEST(HistoryPinSupportTests, AHugeTextMakesABoundedCardThatWrapsLongWords) {
    QString text;
    text.reserve(1 << 20);
    while (text.size() < (1 << 20)) {
        text += QStringLiteral("剪贴板历史 wraps a paragraph at its width; ");
    }
    text += QString(5000, QLatin1Char('x'));
    const auto card = HistoryPinSupport::textCard(text);
    ASSERT_TRUE(card);
    EXPECT_LE(card->image.width(), 752);
    EXPECT_GT(card->image.width(), 700);
    EXPECT_LE(card->image.height(), 4056);
    EXPECT_GT(card->image.height(), 3000);
    testing::keepRender(card->image, QStringLiteral("pin-card-1mib"));

    const auto longWord = HistoryPinSupport::textCard(QString(400, QLatin1Char('w')));
    ASSERT_TRUE(longWord);
    EXPECT_LE(longWord->displaySize.width(), 340 + 36);
    EXPECT_GT(longWord->displaySize.width(), 300 + 36);
    EXPECT_GT(longWord->displaySize.height(), 50);
}

TEST(HistoryPinSupportTests, PinsUnderThePointerOnTheScreenThatHoldsIt) {
    auto board = std::make_shared<testing::FakePinBoard>();
    auto desktop = std::make_shared<test::FakePanelDesktop>();
    desktop->screenList.push_back(PanelScreen{2, {1440, 0, 1920, 1080}, {1440, 0, 1920, 1050}});
    desktop->pointer = {2000, 300};
    HistoryPinSupport pinning(board, desktop);

    EXPECT_TRUE(pinning.pin(recordOf(ClipboardKind::text, "hello")));
    ASSERT_EQ(board->pinned.size(), 1u);
    EXPECT_EQ(board->pinned[0].anchorCenter, (PanelPoint{2000, 300}));
    ASSERT_TRUE(board->pinned[0].screen);
    EXPECT_EQ(board->pinned[0].screen->id, 2u);

    desktop->pointer = {-50, -50};
    EXPECT_EQ(HistoryPinSupport::screenUnder(*desktop, desktop->pointer)->id, 1u);
    desktop->mainIndex.reset();
    EXPECT_EQ(HistoryPinSupport::screenUnder(*desktop, desktop->pointer)->id, 1u);
    desktop->screenList.clear();
    EXPECT_EQ(HistoryPinSupport::screenUnder(*desktop, desktop->pointer), std::nullopt);

    board->accepts = false;
    EXPECT_FALSE(pinning.pin(recordOf(ClipboardKind::text, "hello")));
    EXPECT_FALSE(pinning.pin(recordOf(ClipboardKind::text, "   ")));
    EXPECT_EQ(board->pinned.size(), 2u);
}

} // namespace
} // namespace tavrilune
