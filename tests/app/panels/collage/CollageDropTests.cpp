#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "tests/app/panels/collage/CollagePanelTestSupport.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune {
namespace {

using testing::uuid;

// Drops on the slots of the whole panel in an offscreen window, as the platform
// delivers them: a drag enters, moves and drops. Template 1x1-4; the history lists
// record 1.
class CollageDropTest : public testing::CollageViewFixture {
protected:
    CollageDropTest() : CollageViewFixture({testing::imageRecord(1, "/pictures/1.png")}) {
        showView();
        test::parkPointer();
    }

    QPointF centre(int slot) {
        return test::rectOf(*test::item(*root, ("slot-" + std::to_string(slot)).c_str())).center();
    }

    static std::unique_ptr<QMimeData> text(const QString& text) {
        auto data = std::make_unique<QMimeData>();
        data->setText(text);
        return data;
    }
    static std::unique_ptr<QMimeData> files(const std::vector<std::string>& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const std::string& path : paths) {
            urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
        }
        data->setUrls(urls);
        return data;
    }

    // Drags `data` onto the slot and drops it; true when the drop was taken.
    bool drop(const QMimeData& data, int slot) {
        const QPoint at = centre(slot).toPoint();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
        targetDuringDrag = panel->dragOverSlotID();
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &dropped);
        settleView();
        return dropped.isAccepted();
    }

    void fill(std::initializer_list<int> slots) {
        for (int slot : slots) {
            panel->assign(CollageSlotImage{std::nullopt, "/s" + std::to_string(slot) + ".png"}, slot);
        }
        panel->selectSlot(-1);
    }
    std::map<int, std::string> paths() const {
        std::map<int, std::string> result;
        for (const auto& [slot, image] : panel->slotImages()) {
            result.emplace(slot, image.path);
        }
        return result;
    }

    std::optional<int> targetDuringDrag;
};

TEST_F(CollageDropTest, SwapHandleExchangesTwoSlotsAndSelectsTheTarget) {
    fill({0, 2});
    panel->setSlotPlacements({{2, CollageImagePlacement(2, 0.5, 0)}});
    EXPECT_TRUE(drop(*text("collage-slot:2"), 0));
    EXPECT_EQ(targetDuringDrag, 0) << "the slot under the drag is marked";
    EXPECT_EQ(paths(), (std::map<int, std::string>{{0, "/s2.png"}, {2, "/s0.png"}}));
    EXPECT_EQ(panel->slotPlacements().at(0), CollageImagePlacement(2, 0.5, 0));
    EXPECT_EQ(panel->selectedSlotID(), 0);
    EXPECT_EQ(panel->dragOverSlotID(), std::nullopt);

    panel->selectSlot(-1);
    drop(*text("collage-slot:2"), 2);
    EXPECT_EQ(paths(), (std::map<int, std::string>{{0, "/s2.png"}, {2, "/s0.png"}}));
    EXPECT_EQ(panel->selectedSlotID(), std::nullopt) << "onto itself, nothing happens";
}

TEST_F(CollageDropTest, TextsThatNameNoSlotOrListedRecordChangeNothing) {
    fill({0, 1});
    for (const char* dropped : {"collage-slot:", "collage-slot:x", "collage-slot:7", "collage-slot:-1",
                                "00000000-0000-0000-0000-000000000009", "https://example.com/a.png"}) {
        SCOPED_TRACE(dropped);
        drop(*text(QString::fromUtf8(dropped)), 3);
        EXPECT_EQ(paths(), (std::map<int, std::string>{{0, "/s0.png"}, {1, "/s1.png"}}));
        EXPECT_EQ(panel->selectedSlotID(), std::nullopt);
        EXPECT_EQ(status(), "");
    }
}

TEST_F(CollageDropTest, ListedRecordFillsTheSlot) {
    drop(*text(QString::fromStdString(uuid(1).uuidString())), 2);
    ASSERT_EQ(panel->slotImages().size(), 1u);
    EXPECT_EQ(panel->slotImages().at(2), (CollageSlotImage{uuid(1), "/pictures/1.png"}));
    EXPECT_EQ(panel->selectedSlotID(), 2);
}

TEST_F(CollageDropTest, SeveralImagesFillTheTargetThenTheEmptySlotsInOrder) {
    drop(*files({"/a.png", "/b.PNG", "/c.jpeg"}), 1);
    EXPECT_EQ(paths(), (std::map<int, std::string>{{0, "/b.PNG"}, {1, "/a.png"}, {2, "/c.jpeg"}}));
    EXPECT_EQ(panel->selectedSlotID(), 1);
    EXPECT_EQ(panel->slotImages().at(0).recordID, std::nullopt);

    panel->setSlotImages({});
    fill({0, 1});
    drop(*files({"/d.png", "/e.png", "/f.png"}), 3);
    EXPECT_EQ(paths(), (std::map<int, std::string>{{0, "/s0.png"}, {1, "/s1.png"}, {2, "/e.png"}, {3, "/d.png"}}))
        << "the file left over is dropped";
    EXPECT_EQ(status(), "");
}

TEST_F(CollageDropTest, FilesThatAreNoPicturesSaySo) {
    for (const std::vector<std::string>& dropped :
         {std::vector<std::string>{"/notes.txt"}, std::vector<std::string>{"/README"}}) {
        SCOPED_TRACE(dropped.front());
        drop(*files(dropped), 0);
        EXPECT_TRUE(panel->slotImages().empty());
        EXPECT_EQ(status(), "只能拖入图片文件");
        scheduler->advance(3);
    }
    drop(*files({"/notes.txt", "/photo with space.png"}), 0);
    EXPECT_EQ(paths(), (std::map<int, std::string>{{0, "/photo with space.png"}}));
    EXPECT_EQ(status(), "");
}

TEST_F(CollageDropTest, WhileSpaceIsHeldDropsAreRefused) {
    panel->setSpacePressed(true);
    EXPECT_FALSE(drop(*files({"/a.png"}), 0));
    EXPECT_EQ(targetDuringDrag, std::nullopt) << "no slot is marked";
    EXPECT_TRUE(panel->slotImages().empty());
}

} // namespace
} // namespace tavrilune
