#include "app/panels/design/AsyncImagePreview.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "DesignTestSupport.h"
#include "app/imaging/ImagePreviewCache.h"
#include "core/support/fake/ManualExecutor.h"

namespace tavrilune {
namespace {

// Four squares of a colour each, so fit, fill and clipping show in the pixels.
QImage quarters(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixelColor(x, y, x < w ? (y < h ? Qt::red : Qt::blue) : (y < h ? Qt::green : Qt::yellow));
        }
    }
    return image;
}

// The shared cache with a decoder that answers at once from a table of paths, and
// completions that run when the test drains them.
class AsyncImagePreviewTests : public ::testing::Test {
protected:
    AsyncImagePreviewTests() { ImagePreviewCache::installShared(cache_); }
    ~AsyncImagePreviewTests() override { ImagePreviewCache::installShared(nullptr); }

    std::shared_ptr<ManualExecutor> executor_ = std::make_shared<ManualExecutor>();
    int decodes_ = 0;
    std::shared_ptr<ImagePreviewCache> cache_ = std::make_shared<ImagePreviewCache>(
        executor_,
        [this](const QString& path, int) {
            ++decodes_;
            return path == "/wide.png" ? quarters({200, 100}) : QImage();
        },
        [](std::function<void()> job) { job(); });
};

const QByteArray kPreviewScene = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    width: 360; height: 140
    color: "white"
    AsyncImagePreview {
        objectName: "fit"; x: 10; y: 10; width: 100; height: 100
        path: "/wide.png"; maxPixelSize: 512
    }
    AsyncImagePreview {
        objectName: "fill"; x: 130; y: 10; width: 100; height: 100
        path: "/wide.png"; maxPixelSize: 512; fillMode: AsyncImagePreview.Fill; cornerRadius: 20
    }
    AsyncImagePreview {
        objectName: "card"; x: 250; y: 10; width: 100; height: 100
        path: "/wide.png"; maxPixelSize: 512; fillMode: AsyncImagePreview.Fill; clipRole: "card"; clipCorner: 30
    }
}
)";

TEST_F(AsyncImagePreviewTests, ACachedPictureIsOnTheFirstFrameFittedFilledAndClipped) {
    cache_->preview("/wide.png", 512);
    const int decodesBefore = decodes_;
    const QImage frame = test::render(kPreviewScene, {360, 140});
    test::keepRender(frame, QStringLiteral("async-image-preview"));
    EXPECT_EQ(decodes_, decodesBefore);

    // Fit: letterboxed, the top band stays white; fill: the centre shows two halves.
    EXPECT_EQ(frame.pixelColor(60, 20), QColor(Qt::white));
    EXPECT_EQ(frame.pixelColor(20, 40), QColor(Qt::red));
    EXPECT_EQ(frame.pixelColor(140, 40), QColor(Qt::red));
    EXPECT_EQ(frame.pixelColor(220, 100), QColor(Qt::yellow));
    // Rounded corners stay clear.
    EXPECT_EQ(frame.pixelColor(131, 11), QColor(Qt::white));
    EXPECT_EQ(frame.pixelColor(251, 11), QColor(Qt::white));
}

struct Probe {
    QQuickWindow window;
    std::unique_ptr<AsyncImagePreview> item = std::make_unique<AsyncImagePreview>();

    Probe() {
        window.resize(100, 100);
        item->setParentItem(window.contentItem());
        item->setSize({100, 100});
        window.show();
    }
};

TEST_F(AsyncImagePreviewTests, HidingTheWindowMidLoadDropsTheLateResult) {
    Probe probe;
    probe.item->setMaxPixelSize(512);
    probe.item->setPath("/wide.png");
    EXPECT_FALSE(probe.item->isFinal());
    EXPECT_FALSE(probe.item->hasImage());

    probe.window.hide();
    executor_->drain();
    EXPECT_FALSE(probe.item->hasImage());
    EXPECT_FALSE(probe.item->isFinal());

    // Shown again: the picture cached by the dropped load is there at once.
    probe.window.show();
    EXPECT_TRUE(probe.item->hasImage());
    EXPECT_TRUE(probe.item->isFinal());
    EXPECT_EQ(decodes_, 1);
}

TEST_F(AsyncImagePreviewTests, ReportsMissingFilesAndPathsOnlyOnceTheLoadRan) {
    Probe probe;
    probe.item->setPath("/missing.png");
    EXPECT_FALSE(probe.item->isFinal());
    executor_->drain();
    EXPECT_TRUE(probe.item->isFinal());
    EXPECT_FALSE(probe.item->hasImage());

    probe.item->setPath(QString());
    EXPECT_FALSE(probe.item->isFinal());
    QCoreApplication::processEvents();
    EXPECT_TRUE(probe.item->isFinal());

    probe.item->setActive(false);
    probe.item->setPath("/wide.png");
    QCoreApplication::processEvents();
    executor_->drain();
    EXPECT_FALSE(probe.item->isFinal());
    EXPECT_EQ(decodes_, 1);
}

TEST_F(AsyncImagePreviewTests, ANewPathNeverShowsTheOldPicture) {
    Probe probe;
    probe.item->setPath("/wide.png");
    executor_->drain();
    ASSERT_TRUE(probe.item->hasImage());
    probe.item->setPath("/missing.png");
    EXPECT_FALSE(probe.item->hasImage());
    EXPECT_FALSE(probe.item->isFinal());
}

TEST_F(AsyncImagePreviewTests, WhileLoadingIsDeferredOnlyACachedPictureShowsAndNothingIsDecoded) {
    Probe probe;
    probe.item->setDeferLoading(true);
    probe.item->setPath("/wide.png");
    QCoreApplication::processEvents();
    executor_->drain();
    EXPECT_EQ(decodes_, 0);
    EXPECT_FALSE(probe.item->isFinal());

    // Lifted and set again in one step, as a scroll taking a new target does: nothing.
    probe.item->setDeferLoading(false);
    probe.item->setDeferLoading(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(decodes_, 0);

    probe.item->setDeferLoading(false);
    EXPECT_EQ(decodes_, 0) << "the load waits for the event loop";
    QCoreApplication::processEvents();
    executor_->drain();
    EXPECT_EQ(decodes_, 1);
    EXPECT_TRUE(probe.item->hasImage());

    Probe passing;
    passing.item->setDeferLoading(true);
    passing.item->setPath("/wide.png");
    EXPECT_TRUE(passing.item->hasImage()) << "a cached picture shows at once";
    EXPECT_EQ(decodes_, 1);
}

} // namespace
} // namespace tavrilune
