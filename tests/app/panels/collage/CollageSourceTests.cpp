#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/panels/collage/CollagePanelTestSupport.h"

namespace tavrilune {
namespace {

using testing::imageRecord;
using testing::uuid;

// Image records 1 … count (1 the newest) and a text record between them, which the
// list leaves out.
std::vector<ClipboardRecord> history(std::uint64_t count) {
    std::vector<ClipboardRecord> records;
    for (std::uint64_t n = 1; n <= count; ++n) {
        records.push_back(imageRecord(n, "/pictures/" + std::to_string(n) + ".png"));
    }
    records.push_back(testing::textRecord(1000, -1.5));
    return records;
}

std::vector<Uuid> ids(std::initializer_list<std::uint64_t> numbers) {
    std::vector<Uuid> result;
    for (std::uint64_t n : numbers) {
        result.push_back(uuid(n));
    }
    return result;
}

// The panel shown over a history of six images (five for the five-image suite).
class CollageSourceTest : public testing::CollagePanelFixture {
protected:
    explicit CollageSourceTest(std::uint64_t images = 6) : CollagePanelFixture(history(images)) {
        makeModel();
        show();
    }

    void click(std::uint64_t n) { model->fillFromRecord(QString::fromStdString(uuid(n).uuidString())); }
    std::map<int, std::uint64_t> filled() const {
        std::map<int, std::uint64_t> slots;
        for (const auto& [slot, image] : model->slotImages()) {
            for (std::uint64_t n = 1; n <= 6; ++n) {
                if (image.recordID == uuid(n)) {
                    slots.emplace(slot, n);
                }
            }
        }
        return slots;
    }
};

TEST_F(CollageSourceTest, ListsTheHistorysImagesNewestFirst) {
    EXPECT_EQ(listedIDs(), ids({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(model->imageRecordsValue().size(), 6);
    EXPECT_TRUE(model->canAutoFill());
}

TEST_F(CollageSourceTest, ClicksFillTheEmptySlotsThenReplaceTheSelectedOne) {
    for (std::uint64_t n : {1, 2, 3, 4}) {
        click(n);
    }
    EXPECT_EQ(filled(), (std::map<int, std::uint64_t>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
    EXPECT_EQ(model->selectedSlotID(), 3);
    EXPECT_FALSE(model->canAutoFill()) << "every slot is full";

    model->setSlotPlacements({{3, CollageImagePlacement(3, 1, 1)}, {2, CollageImagePlacement(2, 0, 0)}});
    click(5);
    EXPECT_EQ(filled().at(3), 5u);
    EXPECT_EQ(model->selectedSlotID(), 3);
    EXPECT_EQ(model->slotPlacements().at(3), CollageImagePlacement()) << "a new image starts centred";
    EXPECT_EQ(model->slotPlacements().at(2), CollageImagePlacement(2, 0, 0));

    // The same image again into the same slot keeps its pan and zoom.
    model->setSlotPlacements({{3, CollageImagePlacement(3, 1, 1)}});
    click(5);
    EXPECT_EQ(model->slotPlacements().at(3), CollageImagePlacement(3, 1, 1));
}

TEST_F(CollageSourceTest, ClickFillsTheFirstGapAndSelectsTheNext) {
    model->setSlotImages(
        {{1, CollageSlotImage{uuid(5), "/pictures/5.png"}}, {3, CollageSlotImage{uuid(6), "/pictures/6.png"}}});
    model->setSelectedSlotID(1);
    click(1);
    EXPECT_EQ(filled(), (std::map<int, std::uint64_t>{{0, 1}, {1, 5}, {3, 6}}));
    EXPECT_EQ(model->selectedSlotID(), 2);

    // A second copy of an image keeps the badge of its first slot.
    click(1);
    EXPECT_EQ(filled().at(2), 1u);
    EXPECT_EQ(model->slotNumberByRecordID().at(uuid(1)), 1);
}

TEST_F(CollageSourceTest, AutoFillWithNothingToAddOnlyClearsTheSelection) {
    model->setSelectedTemplateID("1x1-9");
    model->autoFill();
    EXPECT_FALSE(model->canAutoFill()) << "every listed image is placed";
    scheduler->advance(3);
    model->setSelectedSlotID(0);
    model->autoFill();
    EXPECT_EQ(status(), "");
    EXPECT_EQ(model->selectedSlotID(), std::nullopt);
}

TEST_F(CollageSourceTest, AutoFillSkipsImagesTheCollageHolds) {
    model->setSelectedTemplateID("1x1-9");
    model->setSlotImages({{2, CollageSlotImage{uuid(2), "/pictures/2.png"}}});
    model->autoFill();
    EXPECT_EQ(filled(), (std::map<int, std::uint64_t>{{0, 1}, {1, 3}, {2, 2}, {3, 4}, {4, 5}, {5, 6}}));
    EXPECT_EQ(status(), "已填入 5 张图片");
}

class FiveImageSourceTest : public CollageSourceTest {
protected:
    FiveImageSourceTest() : CollageSourceTest(5) {}
};

TEST_F(FiveImageSourceTest, AutoFillOfNineSlotsFillsFiveAndSelectsNone) {
    model->setSelectedTemplateID("1x1-9");
    model->autoFill();
    EXPECT_EQ(filled(), (std::map<int, std::uint64_t>{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}));
    EXPECT_EQ(model->selectedSlotID(), std::nullopt);
    EXPECT_EQ(status(), "已填入 5 张图片");
    EXPECT_FALSE(model->canAutoFill());
}

TEST_F(CollageSourceTest, ImageCopiedWhileThePanelShowsComesFirst) {
    model->copyCollage();
    finishRender();
    ASSERT_EQ(model->pagedImageRecords().size(), 7u);
    EXPECT_EQ(model->pagedImageRecords().front().id, state->records().front().id);
    const std::vector<Uuid> listed = listedIDs();
    EXPECT_EQ(std::vector<Uuid>(listed.begin() + 1, listed.end()), ids({1, 2, 3, 4, 5, 6}));
}

TEST_F(CollageSourceTest, HidingDuringAReloadKeepsTheOldList) {
    model->setPanelVisible(false);
    const std::string png = testing::onePixelPNG();
    (void)state->insertClipboardPayload(
        ClipboardPayload::image(std::vector<std::uint8_t>(png.begin(), png.end()), "png"), "截图", std::nullopt,
        std::stop_token());
    settle();
    ASSERT_EQ(state->records().size(), 8u) << "an image arrived while the panel was hidden";
    EXPECT_EQ(listedIDs(), ids({1, 2, 3, 4, 5, 6}));

    model->setPanelVisible(true);  // a reload starts …
    model->setPanelVisible(false); // … and stops before the store answers
    settle();
    EXPECT_EQ(listedIDs(), ids({1, 2, 3, 4, 5, 6}));

    show();
    EXPECT_EQ(listedIDs().size(), 7u);
}

// A history longer than the list.
class LongCollageSourceTest : public testing::CollagePanelFixture {
protected:
    LongCollageSourceTest() : CollagePanelFixture(history(301)) { makeModel(); }
};

TEST_F(LongCollageSourceTest, ListsTheNewest300) {
    show();
    ASSERT_EQ(listedIDs().size(), 300u);
    EXPECT_EQ(listedIDs().front(), uuid(1));
    EXPECT_EQ(listedIDs().back(), uuid(300));
}

// A history without images.
using EmptyCollageSourceTest = testing::CollagePanelFixture;

TEST_F(EmptyCollageSourceTest, NothingToListOrFill) {
    makeModel();
    show();
    EXPECT_TRUE(model->pagedImageRecords().empty());
    EXPECT_FALSE(model->canAutoFill());
}

} // namespace
} // namespace tavrilune
