#include "app/panels/collage/CollageRenderJob.h"

#include <QThreadPool>
#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/imaging/ImageDecoding.h"
#include "core/support/CancellationError.h"
#include "tests/app/panels/collage/CollageTestSupport.h"

namespace tavrilune {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Pair;

// Pixel sizes known by path; every decode is noted with the size asked for and gives a
// solid picture of that size (none for paths marked undecodable).
class RecordingSource {
public:
    std::map<std::string, ImagePixelSize> sizes;
    std::vector<std::string> undecodable;
    // Runs inside each decode, e.g. to cancel the job.
    std::function<void()> onDecode;

    CollageImageSource source() {
        return CollageImageSource{
            [this](const QString& path) -> std::optional<ImagePixelSize> {
                const auto size = sizes.find(path.toStdString());
                if (size == sizes.end()) {
                    return std::nullopt;
                }
                return size->second;
            },
            [this](const QString& path, int maxPixelSize) {
                {
                    const std::lock_guard lock(mutex_);
                    requests_.emplace_back(path.toStdString(), maxPixelSize);
                }
                if (onDecode) {
                    onDecode();
                }
                const std::string name = path.toStdString();
                if (std::find(undecodable.begin(), undecodable.end(), name) != undecodable.end()) {
                    return QImage();
                }
                const auto known = sizes.find(name);
                const QSize size = known != sizes.end() ? QSize(static_cast<int>(known->second.width),
                                                                static_cast<int>(known->second.height))
                                                        : QSize(maxPixelSize, maxPixelSize);
                return testing::solid(ImageDecoding::fittedSize(size, maxPixelSize).width(),
                                      ImageDecoding::fittedSize(size, maxPixelSize).height(), Qt::red);
            }};
    }

    std::vector<std::pair<std::string, int>> requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, int>> requests_;
};

CollageRenderSnapshot snapshot(const std::string& templateID, CollageExportScale scale,
                               std::map<int, std::string> paths, const CollageStyle& style = CollageStyle()) {
    CollageRenderSnapshot result;
    result.collageTemplate = CollageTemplateCatalog::templateWithID(templateID).value();
    result.imagePaths = std::move(paths);
    result.style = style;
    result.backgroundImagePath = style.backgroundImagePath;
    result.scale = scale;
    return result;
}

const CollageStyle& cards() { return CollageStylePreset::all().at(2).style; }

class CollageRenderJobTest : public ::testing::Test {
protected:
    std::optional<std::vector<std::uint8_t>> run(const CollageRenderSnapshot& snapshot) {
        return CollageRenderJob::run(snapshot, recording.source(), stop.get_token(), ParallelPieces());
    }

    // Slots 0 to 8 each with a photo of `size` of its own.
    std::map<int, std::string> ninePhotos(ImagePixelSize size) {
        std::map<int, std::string> paths;
        for (int slot = 0; slot < 9; ++slot) {
            paths.emplace(slot, "/photo" + std::to_string(slot) + ".jpg");
            recording.sizes.emplace(paths[slot], size);
        }
        return paths;
    }

    RecordingSource recording;
    std::stop_source stop;
};

TEST_F(CollageRenderJobTest, AsksEachFileAtTheSizeItsSlotNeeds) {
    recording.sizes = {{"/wide.jpg", {1000, 500}}, {"/small.jpg", {100, 100}}};
    // 968 × 968 slots: a 1000 × 500 picture covers one at 1.936.
    run(snapshot("1x1-4", CollageExportScale::x2, {{0, "/wide.jpg"}}, cards()));
    // An unreadable header: the slot's own size stands in.
    run(snapshot("1x1-4", CollageExportScale::x2, {{1, "/unknown.png"}}, cards()));
    // 360 × 360 slots at half zoom need 180: the smallest request is 256.
    auto halfZoom = snapshot("1x1-9", CollageExportScale::x1, {{4, "/small.jpg"}});
    halfZoom.placements = {{4, CollageImagePlacement(0.5, 0, 0)}};
    run(halfZoom);
    EXPECT_THAT(recording.requests(),
                ElementsAre(Pair("/wide.jpg", 1936), Pair("/unknown.png", 968), Pair("/small.jpg", 256)));
}

TEST_F(CollageRenderJobTest, TenFilesShareTheBudget) {
    const auto paths = ninePhotos(ImagePixelSize{4032, 3024});
    CollageStyle style;
    style.backgroundImagePath = "/background.jpg";
    auto nine = snapshot("4x3-9", CollageExportScale::x3, paths, style);
    // 1440 wide slots: zoomed in, each would want 4320.
    for (int slot = 0; slot < 9; ++slot) {
        nine.placements.emplace(slot, CollageImagePlacement(3, 0, 0));
    }
    const QImage image = testing::readPNG(run(nine));
    EXPECT_EQ(image.size(), QSize(4320, 3240));
    const auto requests = recording.requests();
    ASSERT_EQ(requests.size(), 10u);
    // Ten files share 128 MiB: the square root of 3,355,443 pixels each.
    EXPECT_THAT(requests, Each(Pair(::testing::_, 1831)));
}

TEST_F(CollageRenderJobTest, FileInTwoSlotsIsDecodedOnceAtItsLargestNeed) {
    recording.sizes = {{"/same.jpg", {800, 600}}};
    auto shared = snapshot("1x1-9", CollageExportScale::x3, {{0, "/same.jpg"}, {8, "/same.jpg"}});
    shared.placements = {{0, CollageImagePlacement(1, 0, 0)}, {8, CollageImagePlacement(3, 0, 0)}};
    run(shared);
    // 1080 × 1080 slots: 1440 at zoom 1, 4320 at zoom 3, cut to the canvas's 3240.
    EXPECT_THAT(recording.requests(), ElementsAre(Pair("/same.jpg", 3240)));
}

TEST_F(CollageRenderJobTest, UndecodableFileLeavesItsSlotsEmpty) {
    recording.sizes = {{"/good.png", {10, 10}}, {"/bad.png", {10, 10}}};
    recording.undecodable = {"/bad.png"};
    const QImage image =
        testing::readAndKeep(run(snapshot("1x1-2h", CollageExportScale::x1, {{0, "/good.png"}, {1, "/bad.png"}})),
                             QStringLiteral("undecodable"));
    ASSERT_EQ(image.size(), QSize(1080, 1080));
    EXPECT_EQ(image.pixelColor(270, 540), QColor(Qt::red));
    EXPECT_EQ(qAlpha(image.pixel(810, 540)), 0);
}

TEST_F(CollageRenderJobTest, StopsAtItsChecksWithACancellation) {
    const auto paths = std::map<int, std::string>{{0, "/a.png"}, {1, "/b.png"}, {2, "/c.png"}};
    stop.request_stop();
    EXPECT_THROW(run(snapshot("1x1-4", CollageExportScale::x1, paths)), CancellationError);
    EXPECT_TRUE(recording.requests().empty()) << "stopped before any decode";

    stop = std::stop_source();
    recording.onDecode = [this] { stop.request_stop(); };
    EXPECT_THROW(run(snapshot("1x1-4", CollageExportScale::x1, paths)), CancellationError);
    EXPECT_EQ(recording.requests().size(), 1u) << "no further file once stopped";
}

// The job runs on the pool and fans its decodes and bands out to the same pool; with a
// single thread, the job's own thread must do all of that.
TEST_F(CollageRenderJobTest, FinishesOnAPoolOfOneThread) {
    const auto paths = ninePhotos(ImagePixelSize{400, 300});
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    const ParallelPieces pieces([&pool](std::function<void()> job) { pool.start(std::move(job)); });
    std::promise<std::optional<std::vector<std::uint8_t>>> rendered;
    const CollageRenderSnapshot nine = snapshot("4x3-9", CollageExportScale::x1, paths);
    const CollageImageSource source = recording.source();
    pool.start([&] { rendered.set_value(CollageRenderJob::run(nine, source, {}, pieces)); });
    const QImage image = testing::readPNG(rendered.get_future().get());
    EXPECT_EQ(image.size(), QSize(1440, 1080));
    EXPECT_EQ(recording.requests().size(), 9u);
    pool.waitForDone();
}

} // namespace
} // namespace tavrilune
