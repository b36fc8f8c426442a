#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/panels/collage/CollagePanelTestSupport.h"

namespace tavrilune {
namespace {

// The panel over a JSON store, whose settings file the test reads back; every settings
// update the panel makes is counted.
class CollagePreferencesTest : public testing::CollagePanelFixture {
protected:
    CollagePreferencesTest() : CollagePanelFixture({}, Backend::json) {
        state->onSettingsChanged = [this](const AppSettingsChange&, const AppSettings&) { ++updates; };
    }

    // Stores collage preferences as an earlier run would have left them.
    void store(const std::function<void(AppSettings&)>& change) {
        state->updateSettings(change);
        updates = 0;
    }

    // Lets the debounced save run.
    void saveNow() {
        scheduler->advance(0.3);
        settle();
    }

    int updates = 0;
};

CollageStyle cardsStyle() { return CollageStylePreset::all()[2].style; }

TEST_F(CollagePreferencesTest, FreshStoreOpensOnTheDefaultsAndWritesNothing) {
    makeModel();
    show();
    EXPECT_TRUE(model->didLoadPreferences());
    EXPECT_EQ(model->selectedTemplateID(), "1x1-4");
    EXPECT_EQ(model->exportScale(), CollageExportScale::x2);
    EXPECT_EQ(model->exportPixelLabel(), "2160 × 2160");
    EXPECT_EQ(model->collageStyle(), CollageStyle::defaults());
    EXPECT_EQ(updates, 0);
}

TEST_F(CollagePreferencesTest, FirstShowCopiesTheStoredPreferencesInOnce) {
    store([](AppSettings& settings) {
        settings.collageStyle = cardsStyle();
        settings.collageExportScale = CollageExportScale::x3;
        settings.lastCollageTemplateID = "16x9-9";
    });
    makeModel();
    EXPECT_FALSE(model->didLoadPreferences()) << "nothing is read before the panel shows";
    show();
    EXPECT_EQ(model->collageStyle(), cardsStyle());
    EXPECT_EQ(model->exportScale(), CollageExportScale::x3);
    EXPECT_EQ(model->selectedTemplateID(), "16x9-9");
    EXPECT_EQ(updates, 0) << "the load itself writes nothing";

    // Values stored while the panel keeps its own are not read again.
    store([](AppSettings& settings) { settings.lastCollageTemplateID = "3x4-2h"; });
    model->setPanelVisible(false);
    show();
    EXPECT_EQ(model->selectedTemplateID(), "16x9-9");
    EXPECT_EQ(updates, 0);
}

TEST_F(CollagePreferencesTest, EachChangeWritesOnceAndTheSameTemplateAgainNothing) {
    makeModel();
    show();
    model->setCollageStyle(cardsStyle());
    EXPECT_EQ(updates, 1);
    model->setExportScale(CollageExportScale::x1);
    EXPECT_EQ(updates, 2);
    model->setSelectedTemplateID("4x3-6");
    EXPECT_EQ(updates, 3);
    model->setSelectedTemplateID("4x3-6");
    model->setAspectSelection("4x3");
    EXPECT_EQ(updates, 3) << "choosing what is chosen changes nothing";

    saveNow();
    const PersistentSettings saved = settingsOnDisk();
    EXPECT_EQ(saved.collageStyle, cardsStyle());
    EXPECT_EQ(saved.collageExportScale, CollageExportScale::x1);
    EXPECT_EQ(saved.lastCollageTemplateID, "4x3-6");
}

TEST_F(CollagePreferencesTest, MissingBackgroundImageIsDroppedAndWrittenBackOnce) {
    const std::string kept = testing::writePNG(folder.path() / "kept.png", Qt::red);
    const std::string gone = (folder.path() / "gone.png").string();
    for (const std::string& path : {kept, gone}) {
        SCOPED_TRACE(path);
        CollageStyle style = cardsStyle();
        style.backgroundImagePath = path;
        store([&](AppSettings& settings) {
            settings.collageStyle = style;
            settings.collageExportScale = CollageExportScale::x1;
        });
        makeModel();
        show();
        model->setPanelVisible(false);
        show();
        const bool exists = path == kept;
        EXPECT_EQ(model->collageStyle().backgroundImagePath, exists ? std::optional(path) : std::nullopt);
        EXPECT_EQ(model->collageStyle().slotSpacing, 24) << "the rest of the style stays";
        EXPECT_EQ(updates, exists ? 0 : 1);
        EXPECT_EQ(state->settings().collageStyle.backgroundImagePath, model->collageStyle().backgroundImagePath);
        EXPECT_EQ(state->settings().collageExportScale, CollageExportScale::x1);
    }
}

TEST_F(CollagePreferencesTest, UnknownStoredTemplateOpensTheDefaultOne) {
    store([](AppSettings& settings) { settings.lastCollageTemplateID = "7x5-4"; });
    makeModel();
    show();
    EXPECT_EQ(model->selectedTemplateID(), "1x1-4");
    EXPECT_EQ(model->aspectSelectionText(), "1x1");
    EXPECT_EQ(updates, 0);
}

TEST_F(CollagePreferencesTest, FewerSlotsKeepTheSlotsThatStillExist) {
    makeModel();
    show();
    model->setSelectedTemplateID("1x1-9");
    std::map<int, CollageSlotImage> images;
    std::map<int, CollageImagePlacement> placements;
    for (int slot = 0; slot < 9; ++slot) {
        images.emplace(slot, CollageSlotImage{testing::uuid(static_cast<std::uint64_t>(slot + 1)), "/p.png"});
        placements.emplace(slot, CollageImagePlacement(1 + slot * 0.1, 0.5, -0.5));
    }
    struct Case {
        int selected;
        std::optional<int> afterwards;
    };
    for (const Case& c : {Case{6, std::nullopt}, Case{2, 2}}) {
        SCOPED_TRACE(c.selected);
        model->setSelectedTemplateID("1x1-9");
        model->setSlotImages(images);
        model->setSlotPlacements(placements);
        model->setSelectedSlotID(c.selected);
        updates = 0;

        model->setSelectedTemplateID("1x1-4");
        EXPECT_EQ(model->slotImages(), (std::map<int, CollageSlotImage>(images.begin(), images.find(4))));
        EXPECT_EQ(model->slotPlacements(),
                  (std::map<int, CollageImagePlacement>(placements.begin(), placements.find(4))));
        EXPECT_EQ(model->selectedSlotID(), c.afterwards);
        EXPECT_EQ(model->filledSlotCount(), 4);
        EXPECT_EQ(updates, 1);
    }
}

} // namespace
} // namespace tavrilune
