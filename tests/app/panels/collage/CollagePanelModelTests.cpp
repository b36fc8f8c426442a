#include "app/panels/collage/CollagePanelModel.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/clipboard/PasteboardTypes.h"
#include "tests/app/panels/collage/CollagePanelTestSupport.h"
#include "tests/app/panels/collage/CollageTestSupport.h"
#include "tests/support/UmaskScope.h"

namespace tavrilune {
namespace {

using testing::at;

// The panel shown, with nothing in the history.
class CollageModelTest : public testing::CollagePanelFixture {
protected:
    CollageModelTest() {
        makeModel();
        model->setPanelVisible(true);
    }

    std::optional<PasteboardBytes> pastedPNG() { return pasteboard->data(PasteboardTypes::png); }
};

TEST_F(CollageModelTest, CopyPutsTheExportOnTheClipboardAndIntoTheHistory) {
    int renderingChanges = 0;
    QObject::connect(model.get(), &CollagePanelModel::isRenderingChanged, [&] { ++renderingChanges; });
    model->copyCollage();
    model->copyCollage();
    EXPECT_TRUE(model->isRendering());
    EXPECT_EQ(detached.size(), 1u) << "the second copy is dropped while the first renders";
    finishRender();

    EXPECT_FALSE(model->isRendering());
    EXPECT_EQ(renderingChanges, 2);
    ASSERT_EQ(pasteboard->writes.size(), 2u) << "one clear and one write";
    EXPECT_EQ(testing::readPNG(pastedPNG()).size(), QSize(2160, 2160));
    EXPECT_EQ(status(), "已复制到剪贴板（2160 × 2160）");
    ASSERT_EQ(state->records().size(), 1u);
    EXPECT_EQ(state->records()[0].kind, ClipboardKind::image);
    EXPECT_EQ(state->records()[0].sourceApplicationName, "Tavrilune");
}

TEST_F(CollageModelTest, CopiedMessageReadsTheSizeTheHeaderShowsWhenTheRenderEnds) {
    model->copyCollage();
    model->setExportScale(CollageExportScale::x1);
    finishRender();
    EXPECT_EQ(testing::readPNG(pastedPNG()).size(), QSize(2160, 2160)) << "rendered as asked";
    EXPECT_EQ(status(), "已复制到剪贴板（1080 × 1080）");
}

TEST_F(CollageModelTest, RefusedClipboardWriteSaysSo) {
    pasteboard->refusesWrites = true;
    model->copyCollage();
    finishRender();
    EXPECT_EQ(status(), "无法写入系统剪贴板");
    EXPECT_TRUE(state->records().empty());
}

TEST_F(CollageModelTest, HidingDuringARenderDropsItSilently) {
    model->showStatus("earlier");
    model->copyCollage();
    EXPECT_EQ(status(), "") << "a render clears the message";
    model->setPanelVisible(false);
    EXPECT_TRUE(model->isRendering()) << "until the job has ended";
    finishRender();
    EXPECT_FALSE(model->isRendering());
    EXPECT_TRUE(pasteboard->writes.empty());
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(state->records().empty());

    model->setPanelVisible(true);
    model->copyCollage();
    finishRender();
    EXPECT_TRUE(pastedPNG()) << "the next copy runs";
}

TEST_F(CollageModelTest, ModelGoingDuringARenderLeavesNothingBehind) {
    model->copyCollage();
    model.reset();
    finishRender();
    EXPECT_TRUE(pasteboard->writes.empty());
    EXPECT_TRUE(state->records().empty());
}

TEST_F(CollageModelTest, ExportAsksForAFileThenWritesTheRenderThereAsTheUmaskAllows) {
    const testing::UmaskScope umask(022);
    model->exportCollage();
    ASSERT_EQ(dialogs->saves.size(), 1u);
    const SaveFileRequest& request = dialogs->saves[0].request;
    EXPECT_EQ(request.title, "导出拼图");
    EXPECT_EQ(request.message, "将拼图保存为 PNG（2160 × 2160）");
    EXPECT_EQ(request.proposedName, "拼图-20231115-061320.png");
    EXPECT_EQ(request.filter.suffixes, std::vector<std::string>{"png"});
    EXPECT_EQ(request.defaultSuffix, "png");
    EXPECT_TRUE(detached.empty()) << "nothing renders before the answer";

    const std::filesystem::path destination = folder.path() / "拼图.png";
    dialogs->saves[0].answer(std::optional(destination));
    EXPECT_TRUE(model->isRendering());
    finishRender();
    const std::string written = testing::readBytes(destination);
    EXPECT_EQ(testing::readPNG(std::vector<std::uint8_t>(written.begin(), written.end())).size(), QSize(2160, 2160));
    struct stat info {};
    ASSERT_EQ(::stat(destination.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(status(), "已导出 拼图.png");
    EXPECT_TRUE(pasteboard->writes.empty());
}

TEST_F(CollageModelTest, FailedExportKeepsTheOldFileAndSaysWhy) {
    const std::filesystem::path destination = folder.path() / "old.png";
    testing::writeBytes(destination, "old content");
    faults->failCall("writeUserFile", 1, ENOSPC);
    model->exportCollage();
    dialogs->saves[0].answer(std::optional(destination));
    finishRender();
    EXPECT_EQ(status(), "导出失败：磁盘空间不足。");
    EXPECT_EQ(testing::readBytes(destination), "old content");
}

TEST_F(CollageModelTest, ExportThatCannotGoAheadLeavesNoFile) {
    const std::filesystem::path destination = folder.path() / "never.png";
    model->exportCollage();
    dialogs->saves[0].answer(std::optional<std::filesystem::path>());
    finishRender();
    EXPECT_FALSE(model->isRendering()) << "a cancelled dialog renders nothing";
    EXPECT_EQ(status(), "");

    model->exportCollage();
    dialogs->saves[1].answer(std::optional(destination));
    model->setPanelVisible(false);
    finishRender();
    EXPECT_FALSE(model->isRendering());
    EXPECT_EQ(status(), "") << "hidden during the render";

    // While a render runs the dialog still opens, but its render is dropped.
    model->setPanelVisible(true);
    model->copyCollage();
    model->exportCollage();
    ASSERT_EQ(dialogs->saves.size(), 3u);
    dialogs->saves[2].answer(std::optional(destination));
    finishRender();
    EXPECT_EQ(status(), "已复制到剪贴板（2160 × 2160）");
    EXPECT_FALSE(std::filesystem::exists(destination));

    model->exportCollage();
    model.reset();
    EXPECT_TRUE(dialogs->saves[3].wasRejected) << "the model's end closes its dialog";
}

TEST_F(CollageModelTest, FailedRenderSaysSoAndEndsTheRender) {
    makeModel(CollageImageSource{[](const QString&) { return std::optional<ImagePixelSize>(); },
                                 [](const QString&, int) -> QImage { throw std::runtime_error("decoder"); }});
    model->assign(CollageSlotImage{std::nullopt, "/some.png"}, 0);
    model->copyCollage();
    finishRender();
    EXPECT_FALSE(model->isRendering());
    EXPECT_EQ(status(), "合成失败，请重试");
    EXPECT_TRUE(pasteboard->writes.empty());
}

TEST_F(CollageModelTest, StatusClearsAfterItsOwnTimeOnly) {
    model->showStatus("已导出 a.png");
    scheduler->advance(2.19);
    EXPECT_EQ(status(), "已导出 a.png");
    scheduler->advance(0.01);
    EXPECT_EQ(status(), "");

    // A different message shown a second later stays its full 2.2 s.
    model->showStatus("已导出 b.png");
    scheduler->advance(1);
    model->showStatus("导出失败：磁盘空间不足。");
    scheduler->advance(1.2);
    EXPECT_EQ(status(), "导出失败：磁盘空间不足。");
    scheduler->advance(0.99);
    EXPECT_EQ(status(), "导出失败：磁盘空间不足。");
    scheduler->advance(0.01);
    EXPECT_EQ(status(), "");

    // The same text twice goes 2.2 s after the first.
    model->showStatus("合成失败，请重试");
    scheduler->advance(1);
    model->showStatus("合成失败，请重试");
    scheduler->advance(1.2);
    EXPECT_EQ(status(), "");
}

TEST_F(CollageModelTest, SwapMovesImageAndPlacementAndSelectsTheTarget) {
    const CollageSlotImage image{testing::uuid(7), "/a.png"};
    model->assign(image, 0);
    EXPECT_EQ(model->selectedSlotID(), 0);
    model->setSlotPlacements({{0, CollageImagePlacement(2, 0.5, 0)}});
    model->setDragOverSlotID(0);
    model->assign(image, 0);
    EXPECT_EQ(model->slotPlacements().at(0), CollageImagePlacement()) << "a new image starts centred";
    EXPECT_EQ(model->dragOverSlotID(), std::nullopt);

    model->setSlotPlacements({{0, CollageImagePlacement(2, 0.5, 0)}});
    model->swapSlots(0, 3);
    EXPECT_EQ(model->slotImages(), (std::map<int, CollageSlotImage>{{3, image}}));
    EXPECT_EQ(model->slotPlacements(), (std::map<int, CollageImagePlacement>{{3, CollageImagePlacement(2, 0.5, 0)}}));
    EXPECT_EQ(model->selectedSlotID(), 3);
}

TEST_F(CollageModelTest, ExportNameAndSizeLabelFollowTheClockAndTheTemplate) {
    // 1,700,000,000 s after 1970 is 06:13:20 on 15 November 2023 in Shanghai.
    EXPECT_EQ(model->defaultExportFileName(), "拼图-20231115-061320.png");
    EXPECT_EQ(model->exportPixelLabel(), "2160 × 2160");
    int labelChanges = 0;
    QObject::connect(model.get(), &CollagePanelModel::exportPixelLabelChanged, [&] { ++labelChanges; });
    model->setSelectedTemplateID("16x9-4");
    model->setExportScale(CollageExportScale::x3);
    EXPECT_EQ(model->exportPixelLabel(), "5760 × 3240");
    EXPECT_EQ(labelChanges, 2);
    model->setSelectedTemplateID("no-such-template");
    EXPECT_EQ(model->exportPixelLabel(), "3240 × 3240") << "the default template stands in";
}

} // namespace
} // namespace tavrilune
