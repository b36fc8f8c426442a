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

// Six images of the history in six colours, record 1 the newest, in a folder that
// lasts as long as the test program.
std::vector<ClipboardRecord> colouredHistory() {
    static const testing::TemporaryFolder folder;
    const QColor colours[] = {QColor(230, 80, 70),  QColor(60, 150, 220), QColor(90, 180, 100),
                              QColor(240, 190, 60), QColor(150, 90, 200), QColor(60, 60, 70)};
    std::vector<ClipboardRecord> records;
    for (std::uint64_t n = 1; n <= 6; ++n) {
        const auto path = folder.path() / ("picture-" + std::to_string(n) + ".png");
        records.push_back(testing::imageRecord(n, testing::writePNG(path, colours[n - 1], 60, 40)));
    }
    return records;
}

// The whole panel drawn offscreen in each theme, animations ending at once.
class CollagePanelRenderTest : public testing::CollagePanelFixture, public ::testing::WithParamInterface<AppTheme> {
protected:
    explicit CollagePanelRenderTest(const std::vector<ClipboardRecord>& records = {}) : CollagePanelFixture(records) {}

    void SetUp() override { ImagePreviewCache::installShared(previewCache); }
    void TearDown() override { ImagePreviewCache::installShared(nullptr); }

    // The panel in a shown window of `size`; `interact` runs on it before the grab.
    QImage render(QSize size,
                  const std::function<void(CollagePanelModel&, QQuickWindow&, QQuickItem&)>& interact = {}) {
        QQmlEngine engine;
        QQuickWindow window;
        window.resize(size);
        std::unique_ptr<QQuickItem> root(CollagePanelContent::make(engine, dependencies(), callbacks()));
        if (!root) {
            ADD_FAILURE() << "the panel did not load";
            return {};
        }
        root->setParentItem(window.contentItem());
        root->setSize(size);
        window.show();
        auto* panel = root->property("panel").value<CollagePanelModel*>();
        root->setProperty("isPanelVisible", true);
        settle();
        if (interact) {
            interact(*panel, window, *root);
        }
        // Previews decode at once and arrive when the executor is drained.
        previewExecutor->drain();
        QCoreApplication::processEvents();
        QImage image = window.grabWindow();
        window.hide();
        root.reset();
        return image;
    }

    void keep(const QImage& image, const char* name) {
        test::keepRender(image, QString::fromLatin1(name) + "-" + QString::fromLatin1(rawValue(GetParam()).data()));
    }

    test::ThemeUnderTest theme{GetParam()};
    std::shared_ptr<ManualExecutor> previewExecutor = std::make_shared<ManualExecutor>();
    std::shared_ptr<ImagePreviewCache> previewCache = std::make_shared<ImagePreviewCache>(
        previewExecutor, &ImageDecoding::decode, [](std::function<void()> job) { job(); });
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
    EXPECT_EQ(count, QStringLiteral("6"));
    EXPECT_EQ(label, QStringLiteral("3840 × 2160"));
}

TAVRILUNE_ALL_THEMES(CollagePanelRenderTest);
TAVRILUNE_ALL_THEMES(CollagePanelWithImagesRenderTest);

} // namespace
} // namespace tavrilune
