#include "app/imaging/ImagePreviewCache.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/support/fake/ManualExecutor.h"
#include "tests/support/WaitableExecutor.h"

namespace tavrilune {
namespace {

// Decodes nothing until the test releases the path, and remembers which decodes began
// and at what size. A picture is red, as wide as asked and three quarters as high.
class BlockingDecoder {
public:
    QImage decode(const QString& path, int size) {
        std::unique_lock lock(mutex_);
        started_.push_back(path);
        sizes_.push_back(size);
        ++running_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_.contains(path); });
        --running_;
        QImage image(size, size * 3 / 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    }
    void release(const QString& path) {
        const std::lock_guard lock(mutex_);
        released_.insert(path);
        changed_.notify_all();
    }
    void waitForStarted(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_.size() >= count; });
    }
    std::vector<QString> started() {
        const std::lock_guard lock(mutex_);
        return started_;
    }
    std::vector<int> sizes() {
        const std::lock_guard lock(mutex_);
        return sizes_;
    }
    int running() {
        const std::lock_guard lock(mutex_);
        return running_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<QString> started_;
    std::vector<int> sizes_;
    std::set<QString> released_;
    int running_ = 0;
};

class ImagePreviewCacheGateTests : public ::testing::Test {
protected:
    ~ImagePreviewCacheGateTests() override {
        const std::lock_guard lock(threadsMutex_);
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    // Decodes start from the test thread and, when a slot passes on, from a worker.
    void spawn(std::function<void()> job) {
        const std::lock_guard lock(threadsMutex_);
        threads_.emplace_back(std::move(job));
    }

    void load(const QString& path, std::stop_token stop = {}, int size = 64) {
        cache_.loadPreview(path, size, std::move(stop), [this, path, size](QImage image) {
            results_[size == 64 ? path : path + QLatin1Char('@') + QString::number(size)] = image;
        });
    }

    std::shared_ptr<testing::WaitableExecutor> executor_ = std::make_shared<testing::WaitableExecutor>();
    BlockingDecoder decoder_;
    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
    ImagePreviewCache cache_{executor_, [this](const QString& path, int size) { return decoder_.decode(path, size); },
                             [this](std::function<void()> job) { spawn(std::move(job)); }};
    std::map<QString, QImage> results_;
};

TEST_F(ImagePreviewCacheGateTests, FourthLoadWaitsForAFreedSlotAndTheCountStaysThree) {
    for (const char* path : {"a", "b", "c", "d"}) {
        load(path);
    }
    decoder_.waitForStarted(3);
    std::vector<QString> started = decoder_.started();
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(decoder_.running(), 3);

    decoder_.release("a");
    decoder_.waitForStarted(4);
    EXPECT_EQ(decoder_.started().back(), "d");
    EXPECT_LE(decoder_.running(), 3);

    for (const char* path : {"b", "c", "d"}) {
        decoder_.release(path);
    }
    executor_->drainAfter(4);
    for (const char* path : {"a", "b", "c", "d"}) {
        EXPECT_FALSE(results_[path].isNull()) << path;
    }
}

TEST_F(ImagePreviewCacheGateTests, StoppedLoadsTakeNoSlotOrPassItOnUndecoded) {
    std::stop_source before;
    before.request_stop();
    load("before", before.get_token());
    executor_->drainAfter(1);
    EXPECT_TRUE(results_.contains("before"));
    EXPECT_TRUE(results_["before"].isNull());

    // The stopped load took no slot, so three decodes start.
    for (const char* path : {"a", "b", "c"}) {
        load(path);
    }
    decoder_.waitForStarted(3);

    std::stop_source waiting;
    load("waiting", waiting.get_token());
    load("next");
    waiting.request_stop();
    decoder_.release("a");
    decoder_.waitForStarted(4);
    EXPECT_EQ(decoder_.started().back(), "next");

    for (const char* path : {"b", "c", "next"}) {
        decoder_.release(path);
    }
    executor_->drainAfter(6);
    EXPECT_TRUE(results_["waiting"].isNull());
    EXPECT_FALSE(results_["next"].isNull());
    for (const QString& path : decoder_.started()) {
        EXPECT_NE(path, "waiting");
    }
}

TEST_F(ImagePreviewCacheGateTests, LoadStoppedWhileDecodingStillCachesItsPicture) {
    std::stop_source stop;
    load("p", stop.get_token());
    decoder_.waitForStarted(1);
    stop.request_stop();
    decoder_.release("p");
    executor_->drainAfter(1);

    EXPECT_TRUE(results_["p"].isNull());
    EXPECT_FALSE(cache_.cachedPreview("p", 64).isNull());
}

TEST_F(ImagePreviewCacheGateTests, ALoadThatWaitedFindsThePictureAnotherLoadCached) {
    for (const char* path : {"a", "b", "c", "a"}) {
        load(path);
    }
    decoder_.waitForStarted(3);
    // "a" first: its answer is posted once it is cached, and only then does its slot
    // pass to the waiting second "a". Were "b" to finish first, its slot would.
    decoder_.release("a");
    executor_->drainAfter(1);
    for (const char* path : {"b", "c"}) {
        decoder_.release(path);
    }
    executor_->drainAfter(4);
    EXPECT_EQ(decoder_.started().size(), 3u);
}

TEST_F(ImagePreviewCacheGateTests, AFileWaitingAtTwoSizesIsDecodedOnceAtTheLarger) {
    for (const char* path : {"a", "b", "c"}) {
        load(path);
    }
    decoder_.waitForStarted(3);
    // A column's thumbnail asked first, then the slot's larger preview of the same file;
    // a stopped request at an even larger size changes nothing.
    std::stop_source stopped;
    load("p", {}, 240);
    load("p", stopped.get_token(), 1024);
    stopped.request_stop();
    load("p", {}, 768);
    for (const char* path : {"a", "b", "c", "p"}) {
        decoder_.release(path);
    }
    executor_->drainAfter(6);

    const std::vector<QString> started = decoder_.started();
    EXPECT_EQ(std::count(started.begin(), started.end(), "p"), 1);
    EXPECT_EQ(decoder_.sizes().back(), 768);
    EXPECT_EQ(results_["p@768"].size(), QSize(768, 576));
    EXPECT_EQ(results_["p@240"].size(), QSize(240, 180));
    EXPECT_EQ(results_["p@240"].pixelColor(120, 90), QColor(Qt::red));
    EXPECT_TRUE(results_["p@1024"].isNull());
    EXPECT_EQ(cache_.cachedPreview("p", 240).size(), QSize(240, 180));
}

TEST(ImagePreviewCacheTests, SizesBelow32ShareOneEntry) {
    struct Case {
        int size;
        const char* key;
    };
    for (const Case& c : {Case{0, "/p#32"}, Case{10, "/p#32"}, Case{32, "/p#32"}, Case{33, "/p#33"}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(ImagePreviewCache::key("/p", c.size), c.key);
    }

    int decodes = 0;
    ImagePreviewCache cache(std::make_shared<ManualExecutor>(), [&](const QString&, int) {
        ++decodes;
        return QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    });
    EXPECT_FALSE(cache.preview("/p", 10).isNull());
    EXPECT_FALSE(cache.preview("/p", 0).isNull());
    EXPECT_FALSE(cache.cachedPreview("/p", 32).isNull());
    EXPECT_TRUE(cache.cachedPreview("/p", 33).isNull());
    EXPECT_EQ(decodes, 1);

    EXPECT_FALSE(cache.transientPreview("/q", 64).isNull());
    EXPECT_TRUE(cache.cachedPreview("/q", 64).isNull());
}

TEST(ImagePreviewCacheTests, DownsampleFitsTheLongerSideAndKeepsSmallImagesAsTheyAre) {
    struct Case {
        QSize source;
        int size;
        QSize expected;
    };
    for (const Case& c : {Case{{4000, 1000}, 400, {400, 100}}, Case{{1, 5000}, 50, {1, 50}}, Case{{3, 2}, 400, {3, 2}},
                          Case{{40, 20}, 10, {32, 16}}}) {
        SCOPED_TRACE(::testing::Message() << c.source.width() << "x" << c.source.height() << "@" << c.size);
        QImage image(c.source, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::blue);
        const QImage result = ImagePreviewCache::downsample(image, c.size);
        EXPECT_EQ(result.size(), c.expected);
        if (c.expected == c.source) {
            EXPECT_EQ(result.cacheKey(), image.cacheKey());
        }
    }
}

} // namespace
} // namespace tavrilune
