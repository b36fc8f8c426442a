#include "core/capture/ScreenshotRegionMemory.h"
#include "core/support/fake/SequentialUuidSource.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using Entry = ScreenshotRegionMemoryEntry;

ScreenshotRect square(double x) { return ScreenshotRect{x, 0, 10, 10}; }

ScreenshotScreenSnapshot snapshot(std::string name) {
    return ScreenshotScreenSnapshot::make({.imageFileName = std::move(name), .screenFrame = {0, 0, 1440, 900}});
}

Entry entry(std::string id, ScreenshotRect selection, std::optional<std::string> snapshotName = std::nullopt) {
    Entry result{std::move(id), selection, std::nullopt};
    if (snapshotName) {
        result.snapshot = snapshot(*snapshotName);
    }
    return result;
}

std::vector<std::string> ids(const ScreenshotRegionMemory& memory) {
    std::vector<std::string> result;
    for (const Entry& e : memory.entries) {
        result.push_back(e.id);
    }
    return result;
}

ScreenshotRegionMemory readMemory(const std::string& json) {
    return fromJson<ScreenshotRegionMemory>(Json::parse(json));
}

class ScreenshotRegionMemoryTest : public ::testing::Test {
protected:
    SequentialUuidSource uuids{1};
    ScreenshotRegionMemory memory;
};

TEST_F(ScreenshotRegionMemoryTest, RememberIgnoresInvalidRegionsAndStoresStandardizedOnes) {
    EXPECT_TRUE(memory.remember({0, 0, 3.9, 100}, uuids).empty());
    EXPECT_EQ(memory, ScreenshotRegionMemory::empty());

    EXPECT_TRUE(memory.remember({100, 100, -50, -40}, uuids).empty());
    ASSERT_EQ(memory.entries.size(), 1u);
    EXPECT_EQ(memory.entries[0].selection, (ScreenshotRect{50, 60, 50, 40}));
    EXPECT_EQ(memory.entries[0].id, "00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(memory.entries[0].snapshot, std::nullopt);

    const ScreenshotRegionMemory before = memory;
    EXPECT_TRUE(memory.remember({50, 60, 50, 40}, uuids).empty());
    EXPECT_EQ(memory, before);
}

TEST_F(ScreenshotRegionMemoryTest, RememberingAnOlderRegionMovesItsEntryToTheFront) {
    memory = ScreenshotRegionMemory::fromEntries(
        {entry("a", square(0)), entry("b", square(20)), entry("c", square(40), "c.png")});
    EXPECT_TRUE(memory.remember(square(40), uuids).empty());
    EXPECT_EQ(ids(memory), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(memory.entries[0].snapshot->imageFileName, "c.png");

    // No tolerance: a region 0.0001 away is another region.
    memory.remember({40.0001, 0, 10, 10}, uuids);
    EXPECT_EQ(memory.entries.size(), 4u);
    EXPECT_EQ(memory.entries[0].id, "00000000-0000-0000-0000-000000000001");
}

TEST_F(ScreenshotRegionMemoryTest, RememberingASixthRegionDropsTheOldestAndReturnsItsSnapshot) {
    memory =
        ScreenshotRegionMemory::fromEntries({entry("e1", square(0)), entry("e2", square(20)), entry("e3", square(40)),
                                             entry("e4", square(60)), entry("e5", square(80), "old.png")});
    EXPECT_EQ(memory.remember(square(100), uuids), std::vector<std::string>{"old.png"});
    EXPECT_EQ(memory.entries.size(), ScreenshotRegionMemory::capacity);
    EXPECT_EQ(memory.entries.back().id, "e4");

    EXPECT_TRUE(memory.remember(square(120), uuids).empty());
    EXPECT_EQ(memory.entries.size(), 5u);
}

TEST_F(ScreenshotRegionMemoryTest, SnapshotOperationsReturnTheNamesNoLongerReferenced) {
    memory = ScreenshotRegionMemory::fromEntries(
        {entry("a", square(0), "a.png"), entry("b", square(20)), entry("c", square(40), "c.png")});
    EXPECT_EQ(memory.snapshotFileNames(), (std::vector<std::string>{"a.png", "c.png"}));
    EXPECT_EQ(memory.entry("c")->selection, square(40));
    EXPECT_EQ(memory.entry("x"), std::nullopt);

    EXPECT_EQ(memory.setSnapshot(snapshot("a.png"), "a"), std::nullopt);
    EXPECT_EQ(memory.setSnapshot(snapshot("a2.png"), "a"), "a.png");
    EXPECT_EQ(memory.setSnapshot(snapshot("b.png"), "b"), std::nullopt);
    EXPECT_EQ(memory.setSnapshot(snapshot("x.png"), "x"), std::nullopt);
    EXPECT_EQ(memory.snapshotFileNames(), (std::vector<std::string>{"a2.png", "b.png", "c.png"}));

    EXPECT_EQ(memory.removeSnapshot("b"), "b.png");
    EXPECT_EQ(memory.removeSnapshot("b"), std::nullopt);
    memory.removeSnapshots({"c.png", "unrelated.png"});
    EXPECT_EQ(memory.snapshotFileNames(), std::vector<std::string>{"a2.png"});

    memory.setSnapshot(snapshot("c.png"), "c");
    EXPECT_EQ(memory.clearSnapshots(), (std::vector<std::string>{"a2.png", "c.png"}));
    EXPECT_TRUE(memory.snapshotFileNames().empty());
    EXPECT_EQ(ids(memory), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ScreenshotRegionMemoryTest, UpdateEntryEditsInPlaceAndDropsEntriesThatBecameTheSameRegion) {
    memory = ScreenshotRegionMemory::fromEntries(
        {entry("a", square(0)), entry("b", square(20), "b.png"), entry("c", square(40), "c.png")});
    const std::vector<ScreenshotAnnotation> drawn{
        ScreenshotAnnotation::make({.kind = ScreenshotAnnotationKind::rectangle, .endX = 1, .endY = 1})};

    EXPECT_EQ(memory.updateEntry("c", {30, 10, -10, -10}, drawn), std::vector<std::string>{"b.png"});
    EXPECT_EQ(ids(memory), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(memory.entries[1].selection, square(20));
    EXPECT_EQ(memory.entries[1].snapshot->annotations, drawn);

    // Without a snapshot only the selection changes.
    EXPECT_TRUE(memory.updateEntry("a", square(5), drawn).empty());
    EXPECT_EQ(memory.entries[0], entry("a", square(5)));

    const ScreenshotRegionMemory before = memory;
    EXPECT_TRUE(memory.updateEntry("a", {0, 0, 2, 10}, drawn).empty());
    EXPECT_TRUE(memory.updateEntry("x", square(60), drawn).empty());
    EXPECT_EQ(memory, before);
}

TEST_F(ScreenshotRegionMemoryTest, CyclingWrapsAndStartsFromTheEndMatchingTheDirection) {
    memory =
        ScreenshotRegionMemory::fromEntries({entry("a", square(0)), entry("b", square(20)), entry("c", square(40))});
    const struct {
        int position, delta, expected;
    } cases[] = {{-1, -1, 2}, {-1, 1, 0}, {2, 1, 0}, {0, -1, 2}, {1, 1, 2}, {7, -1, 2}, {3, 0, 0}, {1, -7, 0}};
    for (const auto& c : cases) {
        int position = c.position;
        const auto found = memory.cycleEntry(position, c.delta);
        EXPECT_EQ(position, c.expected) << c.position << " " << c.delta;
        ASSERT_TRUE(found);
        EXPECT_EQ(found->id, memory.entries[static_cast<std::size_t>(c.expected)].id);
    }
    int position = -1;
    EXPECT_EQ(memory.cycle(position, 1), square(0));

    position = -1;
    EXPECT_EQ(ScreenshotRegionMemory::empty().cycleEntry(position, 1), std::nullopt);
    EXPECT_EQ(position, -1);
}

TEST(ScreenshotRegionMemory, ConstructorsFilterAndCutInDifferentOrders) {
    // From entries: the valid ones first, then five of them.
    std::vector<Entry> entries;
    for (int i = 1; i <= 7; ++i) {
        entries.push_back(entry("e" + std::to_string(i), i == 2 ? ScreenshotRect{0, 0, 2, 10} : square(i * 20)));
    }
    EXPECT_EQ(ids(ScreenshotRegionMemory::fromEntries(entries)),
              (std::vector<std::string>{"e1", "e3", "e4", "e5", "e6"}));

    // From the older rectangle list: five first, then the valid ones, keeping positions.
    std::vector<ScreenshotRect> regions{{0, 0, 2, 10}};
    for (int i = 1; i < 6; ++i) {
        regions.push_back(square(i * 20));
    }
    const auto legacy = ScreenshotRegionMemory::fromRegions(regions);
    ASSERT_EQ(legacy.entries.size(), 4u);
    EXPECT_EQ(legacy.entries[0].id.substr(0, 9), "legacy-1-");
    EXPECT_EQ(legacy.entries[3].id.substr(0, 9), "legacy-4-");
    EXPECT_EQ(legacy.regions(), (std::vector<ScreenshotRect>{square(20), square(40), square(60), square(80)}));
}

TEST(ScreenshotRegionMemory, LegacyIdsAreTheBitPatternsOfTheStandardizedRectangle) {
    const auto memory = ScreenshotRegionMemory::fromRegions({{400, 600, -300, -400}});
    ASSERT_EQ(memory.entries.size(), 1u);
    EXPECT_EQ(memory.entries[0].id, "legacy-0-4059000000000000-4069000000000000-4072c00000000000-4079000000000000");
    EXPECT_EQ(memory.entries[0].selection, (ScreenshotRect{100, 200, 300, 400}));
    EXPECT_EQ(memory.entries[0].snapshot, std::nullopt);
    EXPECT_EQ(ScreenshotRegionMemory::fromRegions({{400, 600, -300, -400}}), memory);

    EXPECT_EQ(ScreenshotRegionMemory::legacyID(3, {0.0, -0.0, 4, 4}),
              "legacy-3-0-8000000000000000-4010000000000000-4010000000000000");

    ScreenshotRegionMemory assigned;
    assigned.setRegions({{400, 600, -300, -400}});
    EXPECT_EQ(assigned, memory);
}

TEST(ScreenshotRegionMemory, StoredFormWritesEntriesAndRegionsAndOmitsAbsentParts) {
    auto memory = ScreenshotRegionMemory::fromEntries({entry("a", {10, 20, 30, 40}), entry("b", square(50), "b.png")});
    memory.entries[1].snapshot->displayUUID = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
    EXPECT_EQ(Json::write(toJson(memory)),
              R"({"entries":[{"id":"a","selection":{"height":40,"width":30,"x":10,"y":20}},)"
              R"({"id":"b","selection":{"height":10,"width":10,"x":50,"y":0},)"
              R"("snapshot":{"annotations":[],"displayUUID":"37D8832A-2D66-02CA-B9F7-8F30A301B230",)"
              R"("imageFileName":"b.png","screenFrame":{"height":900,"width":1440,"x":0,"y":0}}}],)"
              R"("regions":[{"height":40,"width":30,"x":10,"y":20},{"height":10,"width":10,"x":50,"y":0}]})");
    EXPECT_EQ(readMemory(Json::write(toJson(memory))), memory);

    memory.entries[1].snapshot->displayUUID.reset();
    EXPECT_FALSE(toJson(memory)["entries"][1]["snapshot"].contains("displayUUID"));
}

TEST(ScreenshotRegionMemory, ReadingPrefersEntriesAndFallsBackToRegions) {
    const std::string regions = R"("regions":[{"x":0,"y":0,"width":10,"height":10}])";
    EXPECT_EQ(readMemory(R"({"entries":[],)" + regions + "}"), ScreenshotRegionMemory::empty());
    EXPECT_EQ(readMemory(R"({"entries":null,)" + regions + "}").entries.size(), 1u);
    EXPECT_EQ(readMemory("{}"), ScreenshotRegionMemory::empty());

    std::string six = R"({"regions":[)";
    for (int i = 0; i < 6; ++i) {
        six += (i ? "," : "") + Json::write(toJson(square(i * 20)));
    }
    six += "]}";
    const auto legacy = readMemory(six);
    ASSERT_EQ(legacy.entries.size(), 5u);
    EXPECT_EQ(legacy.entries[4].id.substr(0, 9), "legacy-4-");

    // Selections and frames are kept as stored, not standardized.
    const auto raw = readMemory(
        R"({"entries":[{"id":"r","selection":{"x":50,"y":50,"width":-20,"height":-20},)"
        R"("snapshot":{"imageFileName":"r.png","screenFrame":{"x":0,"y":900,"width":1440,"height":-900},"annotations":[]}}]})");
    EXPECT_EQ(raw.entries[0].selection, (ScreenshotRect{50, 50, -20, -20}));
    EXPECT_EQ(raw.entries[0].snapshot->screenFrame, (ScreenshotRect{0, 900, 1440, -900}));
}

TEST(ScreenshotRegionMemory, ADefectInsideFailsTheWholeMemory) {
    const char* broken[] = {
        (R"({"entries":[{"id":"a","selection":{"x":0,"y":0,"width":10,"height":10},)"
         R"("snapshot":{"imageFileName":"a.png","screenFrame":{"x":0,"y":0,"width":10,"height":10}}}]})"),
        R"({"entries":[{"selection":{"x":0,"y":0,"width":10,"height":10}}]})",
        R"({"entries":[{"id":5,"selection":{"x":0,"y":0,"width":10,"height":10}}]})",
        R"({"entries":[{"id":"a","selection":{"x":0,"y":0,"width":10}}]})",
        R"({"entries":{}})",
        R"({"regions":[{"x":0,"y":0,"width":10,"height":"10"}]})",
        R"([])",
    };
    for (const char* json : broken) {
        EXPECT_THROW(readMemory(json), JsonDecodingError) << json;
    }
}

TEST(ScreenshotScreenSnapshot, MakingStandardizesTheFrame) {
    const auto made = ScreenshotScreenSnapshot::make(
        {.imageFileName = "s.png", .screenFrame = {1440, 900, -1440, -900}, .displayUUID = "D"});
    EXPECT_EQ(made.screenFrame, (ScreenshotRect{0, 0, 1440, 900}));
    EXPECT_EQ(Entry::make({.id = "x", .selection = {10, 10, -5, -5}}).selection, (ScreenshotRect{5, 5, 5, 5}));
}

} // namespace
} // namespace tavrilune
