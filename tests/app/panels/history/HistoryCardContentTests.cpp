#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "tests/app/panels/history/HistoryCardTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

using testing::cardScene;
using testing::cardUuid;

const QByteArray kOneCard = cardScene(224, 224, R"(
    HistoryCard { objectName: "card"; x: 24; y: 24; width: 176; height: 176 }
)");

// What the cards show of their items, in the ink theme.
class HistoryCardContentTests : public testing::HistoryCardFixture {
protected:
    QVariantMap shownAs(const HistoryPanelItem& item, const char* itemCase) const {
        return {{"card", card(item)}, {"itemCase", QString::fromLatin1(itemCase)}};
    }

    static QString text(QQuickItem& root, const char* name) { return child(root, name)->property("text").toString(); }
    static bool isVisible(QQuickItem& root, const char* name) { return child(root, name)->isVisible(); }
    static QColor colorOf(QQuickItem& root, const char* name) {
        return child(root, name)->property("color").value<QColor>();
    }
};

TEST_F(HistoryCardContentTests, AFileCardReadsFileUntilItsSummaryComes) {
    const ClipboardRecord file = record(1, ClipboardKind::file, "季度报告.pdf", pdf + "\n" + pdf + ".old");
    test::render(kOneCard, {224, 224}, [&](QQuickWindow&, QQuickItem& root) {
        child(root, "card")->setProperty("card", card(HistoryPanelItem::record(file)));
        QCoreApplication::processEvents();
        // The summary was worked out on a worker and waits for the main thread.
        EXPECT_EQ(text(root, "headerTitle"), "文件");
        EXPECT_EQ(colorOf(root, "headerTitle"), palette(&ThemePalette::accentSecondary));
        EXPECT_FALSE(isVisible(root, "fileSize"));

        settle();
        EXPECT_EQ(text(root, "headerTitle"), "PDF");
        EXPECT_EQ(text(root, "fileSize"), "25 KB");
        // One of its files is gone.
        EXPECT_EQ(colorOf(root, "headerTitle"), palette(&ThemePalette::warning));
    });
}

// A card may be handed its record's id on one turn and its files on a later one; the
// thumbnail follows the files.
TEST_F(HistoryCardContentTests, AFileThumbnailComesWhenThePathsFollowTheRecordId) {
    const QByteArray scene = cardScene(96, 96, R"(
    FileRecordThumbnail { objectName: "thumbnail"; width: 96; height: 96 }
)");
    test::render(scene, {96, 96}, [&](QQuickWindow&, QQuickItem& root) {
        QQuickItem* thumbnail = child(root, "thumbnail");
        thumbnail->setProperty("recordId", QStringLiteral("A-FILE-RECORD"));
        QCoreApplication::processEvents();
        settle();
        EXPECT_FALSE(thumbnail->property("hasThumbnail").toBool()) << "no files yet";

        thumbnail->setProperty("paths", QStringList{QString::fromStdString(png)});
        QCoreApplication::processEvents();
        settle();
        EXPECT_TRUE(thumbnail->property("hasThumbnail").toBool());
    });
}

TEST_F(HistoryCardContentTests, ALinkShowsItsHostAsWrittenOrOnlyItsText) {
    const auto host = [&](const char* url) {
        QString shown;
        bool visible = true;
        test::render(kOneCard, {224, 224}, [&](QQuickWindow&, QQuickItem& root) {
            show(root,
                 {{"card", shownAs(HistoryPanelItem::record(record(2, ClipboardKind::link, url, std::nullopt, url)),
                                   "record")}});
            shown = text(root, "linkHost");
            visible = isVisible(root, "linkHost");
        });
        return visible ? shown : QStringLiteral("(none)");
    };
    EXPECT_EQ(host("https://%E4%BE%8B.Example.com/a"), "%E4%BE%8B.Example.com");
    EXPECT_EQ(host("mailto:someone@example.com"), "(none)");
}

TEST_F(HistoryCardContentTests, AnImageCardShowsLoadingThenThePictureOrThatItIsUnavailable) {
    const auto imageCard = [&](const std::string& path) {
        return shownAs(
            HistoryPanelItem::record(record(3, ClipboardKind::image, "图片", std::nullopt, std::nullopt, path)),
            "record");
    };
    holdDecodes = true;
    test::render(kOneCard, {224, 224}, [&](QQuickWindow&, QQuickItem& root) {
        show(root, {{"card", imageCard(picturePath)}});
        EXPECT_EQ(text(root, "imageState"), "图片加载中");
        holdDecodes = false;
        settle();
        EXPECT_FALSE(isVisible(root, "imageState"));
        EXPECT_TRUE(child(root, "picture")->property("hasImage").toBool());
    });
    test::render(kOneCard, {224, 224}, [&](QQuickWindow&, QQuickItem& root) {
        show(root, {{"card", imageCard("/pictures/gone.png")}});
        EXPECT_EQ(text(root, "imageState"), "图片文件不可用");
    });
}

TEST_F(HistoryCardContentTests, AQRCardShowsLoadingThenThatAMissingPictureIsUnavailable) {
    const HistoryPanelItem code =
        HistoryPanelItem::qrCode({cardUuid(4), "https://example.com", "/qr/missing.png", std::nullopt, clock->now()});
    holdDecodes = true;
    test::render(kOneCard, {224, 224}, [&](QQuickWindow&, QQuickItem& root) {
        show(root, {{"card", shownAs(code, "qrCode")}});
        EXPECT_EQ(text(root, "qrState"), "二维码加载中");
        holdDecodes = false;
        settle();
        EXPECT_EQ(text(root, "qrState"), "二维码图片不可用");
        EXPECT_EQ(text(root, "qrCaption"), "https://example.com");
    });
}

TEST_F(HistoryCardContentTests, ACompletedTodoFadesAndStrikesItsTitleAndABlankDetailAddsNoLine) {
    TodoItem todo;
    todo.id = cardUuid(5);
    todo.title = "寄出合同";
    todo.detail = " \n\t ";
    todo.isCompleted = true;
    todo.dueDate = clock->now().addingSeconds(-3 * 86400.0);
    test::render(kOneCard, {224, 224}, [&](QQuickWindow&, QQuickItem& root) {
        show(root, {{"card", shownAs(HistoryPanelItem::todo(todo), "todo")}});
        QQuickItem* title = child(root, "todoTitle");
        EXPECT_TRUE(title->property("font").value<QFont>().strikeOut());
        EXPECT_EQ(colorOf(root, "todoTitle"), palette(&ThemePalette::textDim));
        EXPECT_FALSE(isVisible(root, "todoDetail"));
        EXPECT_EQ(text(root, "dueStatus"), "已完成");
        EXPECT_EQ(colorOf(root, "dueStatus"), palette(&ThemePalette::success));
        EXPECT_DOUBLE_EQ(title->parentItem()->parentItem()->opacity(), 0.62);
    });
}

TEST_F(HistoryCardContentTests, FolderMosaicsArrangeUpToFourMembers) {
    std::vector<ClipboardRecord> members;
    for (int n = 0; n < 4; ++n) {
        members.push_back(record(10 + n, ClipboardKind::text, "成员"));
    }
    struct Case {
        std::size_t previews;
        std::int64_t memberCount;
        std::vector<QPointF> tileOrigins; // relative to the first tile
        double tileHeight;
    };
    const Case cases[] = {
        {4, 10, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 42},
        {3, 3, {{0, 0}, {1, 0}, {0, 1}}, 42},
        {2, 2, {{0, 0}, {1, 0}}, 72},
        {1, 1, {{0, 0}}, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previews);
        const ClipboardGroupSummary summary{ClipboardGroup(cardUuid(20), "工作", 2, clock->now()),
                                            c.memberCount,
                                            {members.begin(), members.begin() + static_cast<long>(c.previews)}};
        test::render(kOneCard, {224, 224}, [&](QQuickWindow&, QQuickItem& root) {
            show(root, {{"card", shownAs(HistoryPanelItem::group(summary), "group")}});
            const QList<QQuickItem*> tiles = items(root, "mosaicTile");
            ASSERT_EQ(static_cast<std::size_t>(tiles.size()), c.tileOrigins.size());
            const QRectF first = tiles[0]->mapRectToScene(QRectF(0, 0, tiles[0]->width(), tiles[0]->height()));
            for (qsizetype i = 0; i < tiles.size(); ++i) {
                const QRectF tile = tiles[i]->mapRectToScene(QRectF(0, 0, tiles[i]->width(), tiles[i]->height()));
                EXPECT_EQ(tile.height(), c.tileHeight);
                EXPECT_EQ(tile.topLeft(),
                          first.topLeft() +
                              QPointF(c.tileOrigins[static_cast<std::size_t>(i)].x() * (first.width() + 4),
                                      c.tileOrigins[static_cast<std::size_t>(i)].y() * (c.tileHeight + 4)));
            }
            EXPECT_EQ(text(root, "memberCount"), QString::number(c.memberCount) + " 条");
            EXPECT_FALSE(isVisible(root, "emptyFolder"));
        });
    }
}

TEST_F(HistoryCardContentTests, AnEmptyFolderSaysSoAndTheHintFollowsItsPopover) {
    const ClipboardGroupSummary summary{ClipboardGroup(cardUuid(21), "空的", 0, clock->now()), 7, {}};
    test::render(kOneCard, {224, 224}, [&](QQuickWindow&, QQuickItem& root) {
        show(root, {{"card", shownAs(HistoryPanelItem::group(summary), "group")}});
        EXPECT_TRUE(isVisible(root, "emptyFolder"));
        EXPECT_EQ(text(root, "memberCount"), "7 条");
        EXPECT_EQ(text(root, "openHint"), "点击查看");
        show(root, {{"card", {{"isFolderOpen", true}}}});
        EXPECT_EQ(text(root, "openHint"), "已打开");
    });
}

TEST_F(HistoryCardContentTests, TheStripeShowsThreeBarsAndCountsTheRest) {
    const HistoryPanelItem item = HistoryPanelItem::record(record(6, ClipboardKind::text, "收藏的记录"));
    struct Case {
        QVariantList colors;
        double height;
        QString overflow;
    };
    const Case cases[] = {{{}, 0, ""}, {{0, 1, 2}, 3, ""}, {{0, 1, 2, 3}, 3, "+1"}, {{0, 1, 2, 3, 4, 5, 6}, 3, "+4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colors.size());
        test::render(kOneCard, {224, 224}, [&](QQuickWindow&, QQuickItem& root) {
            show(root, {{"card", {{"card", card(item)}, {"groupColors", c.colors}}}});
            EXPECT_EQ(child(root, "membershipStripe")->height(), c.height);
            EXPECT_EQ(text(root, "stripeOverflow"), c.overflow);
        });
    }
}

TEST_F(HistoryCardContentTests, ACardIsSpokenAsItsLabelAndOnlyTheSelectionIsAnnounced) {
    const auto accessible = [](QQuickItem& item, const char* property) {
        return QQmlProperty::read(&item, QStringLiteral("Accessible.") + property, qmlContext(&item));
    };
    ClipboardRecord favourite = record(7, ClipboardKind::text, "周报");
    favourite.favoritedAt = clock->now();
    test::render(kOneCard, {224, 224}, [&](QQuickWindow&, QQuickItem& root) {
        QQuickItem& shown = *child(root, "card");
        show(root,
             {{"card",
               {{"card", card(HistoryPanelItem::record(favourite))}, {"itemCase", "record"}, {"checkState", true}}}});
        EXPECT_EQ(accessible(shown, "name").toString(), "已收藏，文本，周报");
        EXPECT_EQ(accessible(shown, "description").toString(), "双击粘贴，拖动到其他应用");
        EXPECT_FALSE(accessible(shown, "selected").toBool());
        EXPECT_TRUE(accessible(*child(root, "checkmark"), "ignored").toBool());
        show(root, {{"card", {{"isSelected", true}}}});
        EXPECT_TRUE(accessible(shown, "selected").toBool());

        const ClipboardGroupSummary folder{ClipboardGroup(cardUuid(22), "工作", 0, clock->now()), 0, {}};
        show(root, {{"card", shownAs(HistoryPanelItem::group(folder), "group")}});
        EXPECT_EQ(accessible(shown, "name").toString(), "收藏夹，工作，0 条");
        EXPECT_EQ(accessible(shown, "description").toString(), "单击或回车打开收藏夹");
    });
}

TEST_F(HistoryCardContentTests, ThemeSwitchRedrawsTheCardInPlace) {
    test::render(kOneCard, {224, 224}, [&](QQuickWindow& window, QQuickItem& root) {
        show(root, {{"card", shownAs(HistoryPanelItem::record(record(9, ClipboardKind::text, "主题")), "record")}});
        QQuickItem* title = child(root, "headerTitle");
        useTheme(AppTheme::paper);
        QCoreApplication::processEvents();
        const QImage frame = window.grabWindow();
        EXPECT_EQ(child(root, "headerTitle"), title);
        EXPECT_EQ(colorOf(root, "headerTitle"), palette(&ThemePalette::kindText));
        const QColor fill = frame.pixelColor(QPoint(24 + 100, 24 + 120));
        EXPECT_TRUE(test::near(fill, palette(&ThemePalette::bgElevated))) << fill.name().toStdString();
    });
}

TEST(HistoryCardValuesTests, CountsATextOncePerRecordAndContent) {
    const auto clock = std::make_shared<ManualClock>();
    const HistoryCardValues values(clock, Calendar("Asia/Shanghai"));
    ClipboardRecord text = testing::recordFixture(cardUuid(8), ClipboardKind::text, "短", "短", std::nullopt,
                                                  std::nullopt, std::nullopt, std::nullopt, "hash-1");
    EXPECT_EQ(values.card(HistoryPanelItem::record(text), clock->now()).value("countText"), "1 个字符");
    // Same record and content hash: the count is not taken again.
    text.text = "一段更长的文字";
    EXPECT_EQ(values.card(HistoryPanelItem::record(text), clock->now()).value("countText"), "1 个字符");
    text.contentHash = "hash-2";
    EXPECT_EQ(values.card(HistoryPanelItem::record(text), clock->now()).value("countText"), "7 个字符");
}

} // namespace
} // namespace tavrilune
