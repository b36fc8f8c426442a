#include <fstream>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/imaging/FileThumbnailCache.h"
#include "app/imaging/SourceApplicationIconCache.h"
#include "app/panels/history/FileRecordThumbnail.h"
#include "app/panels/history/HistoryModule.h"
#include "app/panels/history/SourceApplicationIcon.h"
#include "app/platform/fake/FakeApplicationIcons.h"
#include "app/platform/linux/FreedesktopApplicationIcons.h"
#include "core/support/fake/ManualExecutor.h"
#include "tests/app/panels/design/DesignTestSupport.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitableExecutor.h"

namespace tavrilune {
namespace {

// The scenes import Tavrilune.History; installing it once brings its registration into
// the program.
void installHistoryModule() {
    QQmlEngine engine;
    HistoryModule::install(engine);
}

QByteArray badges(const char* first, const char* second) {
    return QByteArray(R"(
import QtQuick
import Tavrilune.History

Rectangle {
    width: 240; height: 60
    color: "white"
    Column {
        x: 10; y: 10; spacing: 8
        SourceApplicationBadge { objectName: "first"; )") +
           first + R"( }
        SourceApplicationBadge { objectName: "second"; )" +
           second + R"( }
    }
}
)";
}

// The colour at the middle of the icon of the badge named `name`.
QColor iconColor(const QImage& frame, QQuickItem& root, const char* name) {
    auto* badge = root.findChild<QQuickItem*>(QString::fromLatin1(name));
    auto* icon = badge->findChild<QQuickItem*>(QStringLiteral("sourceApplicationIcon"));
    const QPointF centre = icon->mapToScene(QPointF(6.5, 6.5));
    return frame.pixelColor(centre.toPoint());
}

// Lookups queue on a worker the test runs by hand, so which badge asks for what, and
// when, never depends on how fast a thread is.
class SourceApplicationBadgeTests : public ::testing::Test {
protected:
    SourceApplicationBadgeTests() { installHistoryModule(); }
    ~SourceApplicationBadgeTests() override { SourceApplicationIconCache::installShared(nullptr); }

    void install(std::shared_ptr<ApplicationIcons> icons) {
        cache_ = std::make_shared<SourceApplicationIconCache>(
            std::move(icons), executor_,
            [worker = worker_](std::function<void()> job) { worker->post(std::move(job)); });
        SourceApplicationIconCache::installShared(cache_);
    }
    // Runs every queued lookup in order, then hands their results to the badges.
    void settle() {
        worker_->drain();
        executor_->drain();
    }
    std::shared_ptr<ManualExecutor> worker_ = std::make_shared<ManualExecutor>();
    std::shared_ptr<ManualExecutor> executor_ = std::make_shared<ManualExecutor>();
    std::shared_ptr<SourceApplicationIconCache> cache_;
};

TEST_F(SourceApplicationBadgeTests, DrawsTheIconOfTheDesktopEntryWhoseWindowClassMatches) {
    const testing::TemporaryFolder folder;
    const auto share = folder.path() / "share";
    std::filesystem::create_directories(share / "applications");
    std::ofstream(share / "applications" / "org.example.Editor.desktop")
        << "[Desktop Entry]\nName=Editor\nIcon=example-editor\nStartupWMClass=ExampleEditor\n";
    std::filesystem::create_directories(share / "icons" / "hicolor" / "32x32" / "apps");
    std::ofstream(share / "icons" / "hicolor" / "index.theme")
        << "[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Threshold\n";
    QImage png(32, 32, QImage::Format_ARGB32);
    png.fill(QColor(0, 160, 0));
    ASSERT_TRUE(png.save(QString::fromStdString((share / "icons/hicolor/32x32/apps/example-editor.png").string())));
    install(std::make_shared<FreedesktopApplicationIcons>("", std::vector{share}));

    const QImage frame = test::render(
        badges(R"(sourceName: "编辑器"; identity: "exampleeditor")", R"(sourceName: ""; identity: "unknown.App")"),
        {240, 60}, [&](QQuickWindow&, QQuickItem&) { settle(); });
    test::keepRender(frame, QStringLiteral("source-application-badges"));
    EXPECT_FALSE(cache_->cachedIcon("exampleeditor").isNull());
    EXPECT_TRUE(cache_->cachedIcon("unknown.App").isNull());

    // Rendered again: the cached icon is on the first frame, before any lookup ran.
    test::render(badges(R"(sourceName: "编辑器"; identity: "exampleeditor")", R"(identity: "")"), {240, 60},
                 [&](QQuickWindow& window, QQuickItem& root) {
                     const QImage first = window.grabWindow();
                     EXPECT_EQ(iconColor(first, root, "first"), QColor(0, 160, 0));
                     EXPECT_NE(iconColor(first, root, "second"), QColor(0, 160, 0));
                 });
}

TEST_F(SourceApplicationBadgeTests, NamesTheSourceOrSaysItIsUnknown) {
    install(std::make_shared<FakeApplicationIcons>());
    test::render(badges(R"(sourceName: "终端")", R"(sourceName: "")"), {240, 60}, [](QQuickWindow&, QQuickItem& root) {
        auto text = [&](const char* badge) {
            return root.findChild<QQuickItem*>(badge)
                ->findChild<QQuickItem*>(QStringLiteral("sourceApplicationName"))
                ->property("text")
                .toString();
        };
        EXPECT_EQ(text("first"), "终端");
        EXPECT_EQ(text("second"), "未知来源");
    });
}

TEST_F(SourceApplicationBadgeTests, LooksUpOnceForTwoBadgesAndNeverWhileHidden) {
    auto icons = std::make_shared<FakeApplicationIcons>();
    icons->add("org.example.Term", Qt::blue);
    install(icons);

    QQuickWindow hidden;
    SourceApplicationIcon asleep;
    asleep.setParentItem(hidden.contentItem());
    asleep.setIdentity("org.example.Term");
    EXPECT_EQ(worker_->pendingCount(), 0u) << "a badge in a hidden window asks for nothing";
    hidden.show();
    EXPECT_EQ(worker_->pendingCount(), 1u) << "shown, it asks";
    hidden.hide();

    test::render(badges(R"(identity: "org.example.Term")", R"(identity: "org.example.Term")"), {240, 60},
                 [&](QQuickWindow& window, QQuickItem& root) {
                     // Both badges asked before either lookup ran; the second finds the
                     // icon the first one's lookup stored.
                     ASSERT_GE(worker_->pendingCount(), 2u);
                     settle();
                     EXPECT_EQ(icons->lookupCount(), 1);
                     const QImage frame = window.grabWindow();
                     EXPECT_EQ(iconColor(frame, root, "first"), QColor(Qt::blue));
                     EXPECT_EQ(iconColor(frame, root, "second"), QColor(Qt::blue));

                     window.hide();
                     auto* icon = root.findChild<QQuickItem*>(QStringLiteral("first"))
                                      ->findChild<QQuickItem*>(QStringLiteral("sourceApplicationIcon"));
                     EXPECT_FALSE(icon->property("hasIcon").toBool());
                     window.show();
                     EXPECT_TRUE(icon->property("hasIcon").toBool()) << "the stored icon, without a lookup";
                     EXPECT_EQ(worker_->pendingCount(), 0u);
                 });
    settle();
    EXPECT_EQ(icons->lookupCount(), 1);
    EXPECT_FALSE(asleep.hasIcon());
}

class FileRecordPreviewTests : public ::testing::Test {
protected:
    FileRecordPreviewTests() {
        installHistoryModule();
        icons_->add("application-pdf", Qt::red);
        FileThumbnailCache::installShared(cache_);
    }
    ~FileRecordPreviewTests() override { FileThumbnailCache::installShared(nullptr); }

    std::shared_ptr<FakeApplicationIcons> icons_ = std::make_shared<FakeApplicationIcons>();
    std::shared_ptr<testing::WaitableExecutor> executor_ = std::make_shared<testing::WaitableExecutor>();
    std::shared_ptr<FileThumbnailCache> cache_ =
        std::make_shared<FileThumbnailCache>(icons_, executor_, [](std::function<void()> job) { job(); });
};

TEST_F(FileRecordPreviewTests, AMissingFirstFileShowsItsTypeIconFaded) {
    const testing::TemporaryFolder folder;
    std::ofstream(folder.path() / "b.txt") << "here";
    const QString missing = QString::fromStdString((folder.path() / "a.pdf").string());
    const QString present = QString::fromStdString((folder.path() / "b.txt").string());
    const QByteArray scene = QByteArray(R"(
import QtQuick
import Tavrilune.History

Rectangle {
    width: 220; height: 120
    color: "white"
    FileRecordPreview {
        x: 10; y: 10; width: 90; height: 90
        recordId: "one"; paths: [")") +
                             missing.toUtf8() + "\", \"" + present.toUtf8() + R"("]
        summary: ({ firstExists: false })
    }
    FileRecordPreview {
        objectName: "empty"; x: 120; y: 10; width: 90; height: 90
        recordId: "two"; paths: []
    }
}
)";
    const QImage frame = test::render(scene, {220, 120}, [&](QQuickWindow&, QQuickItem&) {
        QCoreApplication::processEvents();
        executor_->drainAfter(1); // whether the first file exists
        executor_->drainAfter(2); // then its thumbnail
    });
    test::keepRender(frame, QStringLiteral("file-record-preview-missing"));
    EXPECT_TRUE(test::near(frame.pixelColor(55, 55), test::over(QColor(255, 0, 0, 115), Qt::white), 4))
        << frame.pixelColor(55, 55).name().toStdString();
    EXPECT_EQ(frame.pixelColor(165, 55), QColor(Qt::white));
    EXPECT_EQ(executor_->postedCount(), 2u);
}

// A hidden panel holds no thumbnails: they come back from the cache on the first frame it
// shows again, and once the idle release has emptied the cache, are made anew.
TEST_F(FileRecordPreviewTests, AHiddenWindowLetsItsThumbnailGoAndGetsItBackWhenShown) {
    const testing::TemporaryFolder folder;
    std::ofstream(folder.path() / "a.pdf") << "%PDF-";
    QQuickWindow window;
    window.resize(96, 96);
    window.setColor(Qt::white);
    FileRecordThumbnail thumbnail;
    thumbnail.setParentItem(window.contentItem());
    thumbnail.setSize({96, 96});
    thumbnail.setRecordId(QStringLiteral("one"));
    thumbnail.setPaths({QString::fromStdString((folder.path() / "a.pdf").string())});
    // Whether the file exists, then its thumbnail: the `posted`th post.
    const auto runLoadUpTo = [&](std::size_t posted) {
        executor_->drainAfter(posted - 1);
        executor_->drainAfter(posted);
    };
    window.show();
    QCoreApplication::processEvents();
    runLoadUpTo(2);
    ASSERT_TRUE(thumbnail.hasThumbnail());

    window.hide();
    EXPECT_FALSE(thumbnail.hasThumbnail());
    window.show();
    EXPECT_TRUE(thumbnail.hasThumbnail()) << "from the cache, without asking the workers";
    EXPECT_EQ(executor_->postedCount(), 2u);

    window.hide();
    cache_->clear();
    window.show();
    EXPECT_FALSE(thumbnail.hasThumbnail());
    runLoadUpTo(4);
    EXPECT_TRUE(thumbnail.hasThumbnail());
    EXPECT_EQ(window.grabWindow().pixelColor(48, 48), QColor(Qt::red)) << "the PDF's icon";

    // Handed another record while hidden, it shows that record's picture, never the
    // one it held before.
    window.hide();
    thumbnail.setRecordId(QStringLiteral("two"));
    thumbnail.setPaths({QString::fromStdString((folder.path() / "gone.qqq").string())});
    QCoreApplication::processEvents();
    window.show();
    EXPECT_FALSE(thumbnail.hasThumbnail());
    runLoadUpTo(6);
    ASSERT_TRUE(thumbnail.hasThumbnail());
    EXPECT_NE(window.grabWindow().pixelColor(48, 48), QColor(Qt::red)) << "a blank page, not the PDF's icon";
}

} // namespace
} // namespace tavrilune
