#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/panels/collage/CollagePanelContent.h"
#include "tests/app/panels/collage/CollagePanelTestSupport.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune {
namespace {

using test::item;

// Nine images of the history in nine colours, record 1 the newest, in a folder that
// lasts as long as the test program.
std::vector<ClipboardRecord> colouredHistory() {
    static const testing::TemporaryFolder folder;
    const QColor colours[] = {QColor(230, 80, 70),  QColor(60, 150, 220), QColor(90, 180, 100),
                              QColor(240, 190, 60), QColor(150, 90, 200), QColor(60, 60, 70),
                              QColor(250, 140, 60), QColor(70, 200, 200), QColor(200, 200, 210)};
    std::vector<ClipboardRecord> records;
    for (std::uint64_t n = 1; n <= 9; ++n) {
        const auto path = folder.path() / ("picture-" + std::to_string(n) + ".png");
        records.push_back(testing::imageRecord(n, testing::writePNG(path, colours[n - 1], 60, 40)));
    }
    return records;
}

// The whole panel drawn offscreen in each theme, animations ending at once.
class CollagePanelRenderTest : public testing::CollageViewFixture, public ::testing::WithParamInterface<AppTheme> {
protected:
    explicit CollagePanelRenderTest(const std::vector<ClipboardRecord>& records = {}) : CollageViewFixture(records) {}

    // The panel in a shown window of `size`; `interact` runs on it before the grab.
    QImage render(QSize size,
                  const std::function<void(CollagePanelModel&, QQuickWindow&, QQuickItem&)>& interact = {}) {
        showView(size);
        if (interact) {
            interact(*panel, window, *root);
        }
        return grab();
    }

    void keep(const QImage& image, const char* name) {
        test::keepRender(image, QString::fromLatin1(name) + "-" + QString::fromLatin1(rawValue(GetParam()).data()));
    }

    test::ThemeUnderTest theme{GetParam()};
};

class CollagePanelWithImagesRenderTest : public CollagePanelRenderTest {
protected:
    CollagePanelWithImagesRenderTest() : CollagePanelRenderTest(colouredHistory()) {}
};

TEST_P(CollagePanelRenderTest, EmptyHistoryShowsTheEmptyStateWithoutCountOrAutoFill) {
    bool emptyShown = false;
    bool countShown = true;
    bool autoFillEnabled = true;
    const QImage image = render({1100, 720}, [&](CollagePanelModel&, QQuickWindow&, QQuickItem& root) {
        emptyShown = item(root, "sourceEmptyState")->isVisible();
        countShown = item(root, "imageCount")->isVisible();
        autoFillEnabled = item(root, "autoFillButton")->isEnabled();
    });
    ASSERT_FALSE(image.isNull());
    keep(image, "collage-panel-empty");
    EXPECT_TRUE(emptyShown);
    EXPECT_FALSE(countShown);
    EXPECT_FALSE(autoFillEnabled);
}

TEST_P(CollagePanelWithImagesRenderTest, SourceColumnNumbersThePlacedImages) {
    QString count;
    QString label;
    const QImage image = render({1100, 720}, [&](CollagePanelModel& panel, QQuickWindow&, QQuickItem& root) {
        panel.setSelectedTemplateID("16x9-4");
        panel.fillFromRecord(QString::fromStdString(testing::uuid(2).uuidString()));
        panel.fillFromRecord(QString::fromStdString(testing::uuid(5).uuidString()));
        panel.showStatus("已填入 2 张图片");
        QCoreApplication::processEvents();
        count = item(root, "imageCount")->property("text").toString();
        label = item(root, "exportPixelLabel")->property("text").toString();
    });
    ASSERT_FALSE(image.isNull());
    keep(image, "collage-panel-source");
    EXPECT_EQ(count, QStringLiteral("9"));
    EXPECT_EQ(label, QStringLiteral("3840 × 2160"));
}

TEST_P(CollagePanelWithImagesRenderTest, FilledCanvasWithASelectionAndADropTarget) {
    QString counter;
    // Tall enough for the whole inspector.
    const QImage image = render({1100, 1040}, [&](CollagePanelModel& panel, QQuickWindow&, QQuickItem& root) {
        panel.setSelectedTemplateID("1x1-9");
        panel.applyPreset(QStringLiteral("cards"));
        panel.setStyleLength(QStringLiteral("borderWidth"), 4);
        CollageStyle style = panel.collageStyle();
        style.backgroundImagePath = panel.pagedImageRecords().back().imagePath;
        panel.setCollageStyle(style);
        panel.autoFill();
        panel.setSlotPlacements({{0, CollageImagePlacement(1.6, 0.6, -0.4)}});
        panel.selectSlot(4);
        panel.setDragTarget(2, true);
        QCoreApplication::processEvents();
        counter = item(root, "fillCounter")->property("text").toString();
    });
    ASSERT_FALSE(image.isNull());
    keep(image, "collage-panel-canvas");
    EXPECT_EQ(counter, QStringLiteral("9/9"));
}

TAVRILUNE_ALL_THEMES(CollagePanelRenderTest);
TAVRILUNE_ALL_THEMES(CollagePanelWithImagesRenderTest);

} // namespace
} // namespace tavrilune
