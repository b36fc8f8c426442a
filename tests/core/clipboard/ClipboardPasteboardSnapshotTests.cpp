#include "core/clipboard/ClipboardPasteboardSnapshot.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/clipboard/BinaryPropertyList.h"
#include "core/clipboard/ClipboardRecordFactory.h"
#include "core/clipboard/fake/FakePasteboard.h"

namespace tavrilune {
namespace {

using Snapshot = ClipboardPasteboardSnapshot;
using Item = FakePasteboard::Item;
using Rep = FakePasteboard::Representation;

PasteboardBytes bytes(std::string_view text) { return FakePasteboard::bytes(text); }

Item itemOf(std::initializer_list<std::string_view> types) {
    Item item;
    for (std::string_view type : types) {
        item.representations.push_back({std::string(type), bytes("data of " + std::string(type))});
    }
    return item;
}

FakePasteboard boardOf(std::vector<Item> items) {
    FakePasteboard board;
    board.setItems(std::move(items));
    return board;
}

template <typename Error, typename Call>
Error thrown(Call call) {
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    throw std::runtime_error("the expected error was not thrown");
}

TEST(PasteboardSnapshotDecision, NeedsASnapshotOnlyForMoreThanOneItemOfCommodityTypes) {
    struct Case {
        const char* name;
        std::vector<Item> items;
        bool expected;
    };
    const Case cases[] = {
        {"png and text", {itemOf({"public.png", "public.utf8-plain-text"})}, false},
        {"private type", {itemOf({"public.png", "public.utf8-plain-text", "com.example.drawing"})}, true},
        {"second item", {itemOf({"public.png"}), itemOf({"public.utf8-plain-text"})}, true},
        {"capitals", {itemOf({"PUBLIC.PNG", "Public.Utf8-Plain-Text"})}, false},
        {"ephemeral-only item", {itemOf({"public.png"}), itemOf({"ORG.NSPasteboard.TransientType", "TARGETS"})}, false},
        {"ephemeral beside commodity", {itemOf({"public.png", "org.nspasteboard.ConcealedType"})}, false},
        {"x11 image owner",
         {itemOf({"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "image/png", "image/bmp", "image/jpeg",
                  "image/x-xpixmap", "application/x-qt-image", "PIXMAP", "text/plain"})},
         false},
        {"x11 private target", {itemOf({"TARGETS", "image/png", "application/x-krita-selection"})}, true},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        FakePasteboard board = boardOf(c.items);
        EXPECT_EQ(Snapshot::needsSnapshot(board), c.expected) << c.name;
    }
}

TEST(PasteboardSnapshotDecision, PDFIsArtworkWithoutTextOrBesideAProgramsOwnFormat) {
    const auto withText = [](std::string_view text, std::initializer_list<std::string_view> more) {
        Item item = itemOf(more);
        item.representations.push_back({"public.utf8-plain-text", bytes(text)});
        return item;
    };
    struct Case {
        const char* name;
        std::vector<Item> items;
        bool expected;
    };
    const Case cases[] = {
        {"no pdf", {itemOf({"public.png", "com.example.drawing"})}, false},
        {"pdf alone", {itemOf({"com.adobe.pdf"})}, true},
        {"pdf with text and rich text", {withText("hello", {"com.adobe.pdf", "public.rtf", "public.html"})}, false},
        {"pdf with text and own format",
         {withText("hello", {"com.adobe.pdf", "public.rtf", "com.example.drawing"})},
         true},
        {"own format in another item", {withText("hello", {"com.adobe.pdf"}), itemOf({"com.example.drawing"})}, true},
        {"blank text", {withText(" \n\t", {"com.adobe.pdf", "public.rtf"})}, true},
        {"pdf type in other case", {itemOf({"COM.ADOBE.PDF"})}, false},
        {"x11 pdf with text",
         {itemOf({"TARGETS", "application/pdf", "UTF8_STRING", "text/rtf", "image/png", "image/x-portable-bitmap"})},
         false},
    };
    for (const Case& c : cases) {
        FakePasteboard board = boardOf(c.items);
        EXPECT_EQ(Snapshot::shouldCapturePDFArtwork(board), c.expected) << c.name;
    }

    // The text is read from the first item that offers text.
    FakePasteboard board = boardOf({withText("", {"com.adobe.pdf"}), withText("hello", {"com.example.drawing"})});
    EXPECT_TRUE(Snapshot::shouldCapturePDFArtwork(board));
}

class PasteboardSnapshotCapture : public ::testing::Test {
protected:
    const PasteboardBytes png = bytes("\x89PNG image bytes");
    FakePasteboard board = boardOf({
        Item{{{"public.png", png},
              {"public.utf8-plain-text", bytes("caption")},
              {"com.example.drawing", bytes("vector")}}},
        Item{{{"org.nspasteboard.TransientType", bytes("")},
              {"com.example.layer", bytes("layer")},
              {"com.example.mask", bytes("m")}}},
    });

    PasteboardBytes capture(std::int64_t budget = 1 << 20) {
        return Snapshot::capture(board, png, std::string("public.png"), budget);
    }
};

TEST_F(PasteboardSnapshotCapture, StoresEveryKeptRepresentationAndThePreviewByReference) {
    const Snapshot snapshot = Snapshot::decoded(capture());

    const Snapshot expected{{
        {{"public.png", {}, true},
         {"public.utf8-plain-text", bytes("caption"), {}},
         {"com.example.drawing", bytes("vector"), {}}},
        {{"com.example.layer", bytes("layer"), {}}, {"com.example.mask", bytes("m"), {}}},
    }};
    EXPECT_EQ(snapshot, expected);
}

TEST_F(PasteboardSnapshotCapture, SameContentEncodesToIdenticalBytes) {
    const PasteboardBytes first = capture();
    const PasteboardBytes second = capture();
    EXPECT_EQ(first, second);
    EXPECT_EQ(Snapshot::decoded(first).encoded(), first);

    // Absent and false both mean "bytes in data".
    const Snapshot absent{{{{"t", bytes("x"), std::nullopt}}}};
    const Snapshot falseFlag{{{{"t", bytes("x"), false}}}};
    EXPECT_EQ(absent.encoded(), falseFlag.encoded());
}

TEST_F(PasteboardSnapshotCapture, StandardPropertyListReadersAcceptTheFile) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is not installed";
    }
    const PasteboardBytes encoded = capture();
    std::string path = (std::filesystem::temp_directory_path() / "snapshot-XXXXXX").string();
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, encoded.data(), encoded.size()), static_cast<ssize_t>(encoded.size()));
    close(fd);

    const std::string command =
        "python3 -c 'import plistlib, sys\n"
        "for item in plistlib.load(open(sys.argv[1], \"rb\"))[\"items\"]:\n"
        "    print(\"|\".join(r[\"type\"] + \"=\" + r[\"data\"].decode() + (\"*\" if r.get(\"usesPreview\") else \"\") "
        "for r in item))' " +
        path + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (fgets(buffer.data(), buffer.size(), pipe)) {
            output += buffer.data();
        }
        pclose(pipe);
    }
    std::filesystem::remove(path);
    EXPECT_EQ(output, "public.png=*|public.utf8-plain-text=caption|com.example.drawing=vector\n"
                      "com.example.layer=layer|com.example.mask=m\n");
}

TEST_F(PasteboardSnapshotCapture, BudgetIsCheckedPerRepresentationAndOnTheFile) {
    EXPECT_EQ(thrown<ClipboardRecordFactoryError>([&] { capture(3); }), ClipboardRecordFactoryError::imageTooLarge(3));
    // The first item fits; reading stops at the representation that overflows.
    board.readCount = 0;
    EXPECT_EQ(thrown<ClipboardRecordFactoryError>([&] { capture(14); }),
              ClipboardRecordFactoryError::imageTooLarge(14));
    EXPECT_EQ(board.readCount, 4);

    const std::int64_t fileSize = static_cast<std::int64_t>(capture().size());
    EXPECT_EQ(static_cast<std::int64_t>(capture(fileSize).size()), fileSize);
    EXPECT_EQ(thrown<ClipboardRecordFactoryError>([&] { capture(fileSize - 1); }),
              ClipboardRecordFactoryError::imageTooLarge(fileSize - 1));
}

TEST(PasteboardSnapshotCaptureErrors, MissingBytesFailUnlessTheTypeIsACommodity) {
    FakePasteboard commodityMissing = boardOf({Item{{{"public.html", std::nullopt}, {"com.example.a", bytes("a")}}}});
    EXPECT_EQ(Snapshot::decoded(Snapshot::capture(commodityMissing, std::nullopt, std::nullopt, 100)),
              (Snapshot{{{{"com.example.a", bytes("a"), {}}}}}));

    FakePasteboard privateMissing = boardOf({Item{{{"public.png", bytes("p")}, {"com.example.a", std::nullopt}}}});
    EXPECT_EQ(thrown<ClipboardPasteboardSnapshotError>(
                  [&] { Snapshot::capture(privateMissing, std::nullopt, std::nullopt, 100); }),
              ClipboardPasteboardSnapshotError::unreadableRepresentation("com.example.a"));

    FakePasteboard nothingRead = boardOf({Item{{{"public.html", std::nullopt}}}, itemOf({"com.example.a"})});
    EXPECT_EQ(thrown<ClipboardPasteboardSnapshotError>(
                  [&] { Snapshot::capture(nothingRead, std::nullopt, std::nullopt, 100); }),
              ClipboardPasteboardSnapshotError::unreadableNativeData());

    FakePasteboard onlyEphemeral = boardOf({itemOf({"TARGETS", "org.nspasteboard.TransientType"})});
    EXPECT_EQ(thrown<ClipboardPasteboardSnapshotError>(
                  [&] { Snapshot::capture(onlyEphemeral, std::nullopt, std::nullopt, 100); }),
              ClipboardPasteboardSnapshotError::unreadableNativeData());
}

TEST(PasteboardSnapshotCaptureOwners, ATypeListedTwiceIsKeptOnceAndANamelessOneNotSoTheSnapshotRestores) {
    FakePasteboard board = boardOf(
        {Item{{{"com.example.a", bytes("first")}, {"", bytes("nameless")}, {"com.example.a", bytes("second")}}}});
    const PasteboardBytes file = Snapshot::capture(board, std::nullopt, std::nullopt, 100);
    EXPECT_EQ(Snapshot::decoded(file), (Snapshot{{{{"com.example.a", bytes("first"), {}}}}}));
    EXPECT_EQ(Snapshot::restoredItems(file, std::nullopt).size(), 1u);
}

TEST(PasteboardSnapshotCaptureErrors, ChangeOfTheCountDuringCaptureIsDetected) {
    FakePasteboard board = boardOf({itemOf({"com.example.a", "com.example.b"})});
    board.onRead = [&] {
        if (board.readCount == 2) {
            board.moveChangeCount();
        }
    };
    EXPECT_EQ(
        thrown<ClipboardPasteboardSnapshotError>([&] { Snapshot::capture(board, std::nullopt, std::nullopt, 1000); }),
        ClipboardPasteboardSnapshotError::unreadableNativeData());
}

TEST(PasteboardSnapshotCaptureX11, OnRequestImageConversionsAreNotStored) {
    const PasteboardBytes png = bytes("png");
    FakePasteboard board = boardOf({Item{{{"TARGETS", bytes("atoms")},
                                          {"image/png", png},
                                          {"image/jpeg", bytes("jpeg")},
                                          {"image/bmp", bytes("bmp")},
                                          {"application/x-qt-image", bytes("qt")},
                                          {"application/x-krita-selection", bytes("kra")}}}});
    EXPECT_EQ(Snapshot::decoded(Snapshot::capture(board, png, std::string("image/png"), 1000)),
              (Snapshot{{{{"image/png", {}, true}, {"application/x-krita-selection", bytes("kra"), {}}}}}));

    // The chosen preview format is kept; PNG always is.
    EXPECT_EQ(Snapshot::decoded(Snapshot::capture(board, bytes("jpeg"), std::string("image/jpeg"), 1000)),
              (Snapshot{{{{"image/png", png, {}},
                          {"image/jpeg", {}, true},
                          {"application/x-krita-selection", bytes("kra"), {}}}}}));
}

TEST_F(PasteboardSnapshotCapture, RestoresTheSameItemsWithThePreviewSuppliedBack) {
    const PasteboardBytes file = capture();

    const std::vector<PasteboardItem> items = Snapshot::restoredItems(file, png);
    ASSERT_EQ(items.size(), 2u);
    const std::vector<PasteboardItem::Representation> first = {
        {"public.png", png}, {"public.utf8-plain-text", bytes("caption")}, {"com.example.drawing", bytes("vector")}};
    EXPECT_EQ(items[0].representations(), first);
    const std::vector<PasteboardItem::Representation> second = {{"com.example.layer", bytes("layer")},
                                                                {"com.example.mask", bytes("m")}};
    EXPECT_EQ(items[1].representations(), second);

    FakePasteboard target;
    EXPECT_TRUE(Snapshot::restore(file, png, target));
    ASSERT_EQ(target.writes.size(), 2u);
    EXPECT_EQ(target.writes[0].kind, FakePasteboard::Write::Kind::clear);
    EXPECT_EQ(target.writes[1].items, items);
    EXPECT_EQ(target.itemData(0, "public.png"), png);

    target.refusesWrites = true;
    EXPECT_FALSE(Snapshot::restore(file, png, target));

    EXPECT_EQ(thrown<ClipboardPasteboardSnapshotError>([&] { Snapshot::restore(file, std::nullopt, target); }),
              ClipboardPasteboardSnapshotError::missingPreview());
}

TEST(PasteboardSnapshotRestore, DropsEphemeralTypesAndRefusesFilesWithNothingToRestore) {
    const Snapshot withEphemeral{{
        {{"org.nspasteboard.TransientType", bytes(""), {}}, {"com.example.a", bytes("a"), {}}},
        {{"TARGETS", bytes("t"), {}}},
    }};
    const std::vector<PasteboardItem> items = Snapshot::restoredItems(withEphemeral.encoded(), std::nullopt);
    ASSERT_EQ(items.size(), 1u);
    const std::vector<PasteboardItem::Representation> expected = {{"com.example.a", bytes("a")}};
    EXPECT_EQ(items[0].representations(), expected);

    const Snapshot corrupt[] = {
        Snapshot{},
        Snapshot{{{{"TARGETS", bytes("t"), {}}}}},
        Snapshot{{{{"com.example.a", bytes("a"), {}}, {"com.example.a", bytes("b"), {}}}}},
        Snapshot{{{{"", bytes("a"), {}}}}},
    };
    for (const Snapshot& snapshot : corrupt) {
        FakePasteboard target;
        EXPECT_THROW(Snapshot::restore(snapshot.encoded(), std::nullopt, target), CorruptSnapshotFileError);
        EXPECT_TRUE(target.writes.empty());
    }
}

// Builds a property list with libplist directly, to write what our encoder never would.
PasteboardBytes plistWithRepresentation(plist_t representation) {
    PropertyListNode root(plist_new_dict());
    plist_t items = plist_new_array();
    plist_t item = plist_new_array();
    plist_array_append_item(item, representation);
    plist_array_append_item(items, item);
    plist_dict_set_item(root.get(), "items", items);
    return BinaryPropertyList::write(root.get());
}

TEST(PasteboardSnapshotDecoding, RequiresTypeAndDataAndIgnoresUnknownKeys) {
    plist_t extra = plist_new_dict();
    plist_dict_set_item(extra, "type", plist_new_string("com.example.a"));
    plist_dict_set_item(extra, "data", plist_new_data("a", 1));
    plist_dict_set_item(extra, "usesPreview", plist_new_bool(0));
    plist_dict_set_item(extra, "comment", plist_new_string("ignored"));
    EXPECT_EQ(Snapshot::decoded(plistWithRepresentation(extra)), (Snapshot{{{{"com.example.a", bytes("a"), false}}}}));

    plist_t noData = plist_new_dict();
    plist_dict_set_item(noData, "type", plist_new_string("com.example.a"));
    plist_t typeAsData = plist_new_dict();
    plist_dict_set_item(typeAsData, "type", plist_new_data("a", 1));
    plist_dict_set_item(typeAsData, "data", plist_new_data("a", 1));
    plist_t flagAsString = plist_new_dict();
    plist_dict_set_item(flagAsString, "type", plist_new_string("a"));
    plist_dict_set_item(flagAsString, "data", plist_new_data("a", 1));
    plist_dict_set_item(flagAsString, "usesPreview", plist_new_string("yes"));
    for (plist_t broken : {noData, typeAsData, flagAsString}) {
        EXPECT_THROW(Snapshot::decoded(plistWithRepresentation(broken)), PropertyListError);
    }
    PropertyListNode notADictionary(plist_new_array());
    EXPECT_THROW(Snapshot::decoded(BinaryPropertyList::write(notADictionary.get())), PropertyListError);
    EXPECT_THROW(Snapshot::decoded(bytes("<?xml version=\"1.0\"?><plist/>")), PropertyListError);
}

TEST(PasteboardSnapshotEncoding, RefusesTypeNamesThatAreNotText) {
    EXPECT_THROW((Snapshot{{{{std::string("a\0b", 3), bytes("x"), {}}}}}.encoded()), PropertyListError);
    EXPECT_THROW((Snapshot{{{{"\xff\xfe", bytes("x"), {}}}}}.encoded()), PropertyListError);
    const Snapshot chinese{{{{"应用/类型", bytes("x"), {}}}}};
    EXPECT_EQ(Snapshot::decoded(chinese.encoded()), chinese);
}

} // namespace
} // namespace tavrilune
