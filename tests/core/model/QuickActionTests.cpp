#include "core/model/QuickAction.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/model/ModelTestSupport.h"

namespace tavrilune {
namespace {

using Source = QuickActionSource;

constexpr std::uint32_t kCommand = HotKey::commandFlag;

using testing::uuid;

Uuid defaultID(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d", n);
    return uuid(text);
}

QuickActionBinding binding(QuickAction action, Source source, std::int64_t position, HotKey hotKey = HotKey::unset()) {
    return {uuid("6F9619FF-8B86-D011-B42D-00C04FC964FF"), action, source, position, hotKey};
}

JsonValue bindingJson(JsonValue position) {
    return JsonValue{
        {"id", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"action", "paste"},
        {"source", "all"},
        {"position", position},
        {"hotKey", JsonValue{{"keyCode", 18}, {"modifierFlags", kCommand}}},
    };
}

TEST(QuickAction, RawValuesTitlesAndKinds) {
    EXPECT_EQ(allQuickActions(), (std::array{QuickAction::paste, QuickAction::pin, QuickAction::download}));
    EXPECT_EQ(rawValue(QuickAction::paste), "paste");
    EXPECT_EQ(rawValue(QuickAction::pin), "pin");
    EXPECT_EQ(rawValue(QuickAction::download), "download");
    EXPECT_EQ(title(QuickAction::paste), "粘贴");
    EXPECT_EQ(title(QuickAction::pin), "钉图");
    EXPECT_EQ(title(QuickAction::download), "下载");

    struct SourceCase {
        Source source;
        const char* raw;
        const char* title;
        HistoryQuery::Kind kind;
    };
    const SourceCase sources[] = {
        {Source::all, "all", "全部", HistoryQuery::Kind::all},
        {Source::text, "text", "文本", HistoryQuery::Kind::textAndLink},
        {Source::image, "image", "图片", HistoryQuery::Kind::image},
        {Source::favorites, "favorites", "收藏", HistoryQuery::Kind::all},
    };
    ASSERT_EQ(allQuickActionSources().size(), std::size(sources));
    for (std::size_t i = 0; i < std::size(sources); ++i) {
        const SourceCase& c = sources[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allQuickActionSources()[i], c.source);
        EXPECT_EQ(rawValue(c.source), c.raw);
        EXPECT_EQ(title(c.source), c.title);
        EXPECT_EQ(historyKind(c.source), c.kind);
        EXPECT_EQ(fromJson<Source>(toJson(c.source)), c.source);
    }
    for (QuickAction action : allQuickActions()) {
        EXPECT_EQ(fromJson<QuickAction>(toJson(action)), action);
    }
}

TEST(QuickAction, DecodingRefusesAnyOtherString) {
    EXPECT_THROW(fromJson<QuickAction>(JsonValue("copy")), JsonDecodingError);
    EXPECT_THROW(fromJson<QuickAction>(JsonValue("Paste")), JsonDecodingError);
    EXPECT_THROW(fromJson<QuickAction>(JsonValue(0)), JsonDecodingError);
    EXPECT_THROW(fromJson<Source>(JsonValue("Text")), JsonDecodingError);
    EXPECT_THROW(fromJson<Source>(JsonValue("favourites")), JsonDecodingError);
}

TEST(QuickActionBinding, TitleNamesActionSourceAndPosition) {
    EXPECT_EQ(binding(QuickAction::paste, Source::all, 1).title(), "粘贴 · 全部 · 第 1 项");
    EXPECT_EQ(binding(QuickAction::download, Source::image, 3).title(), "下载 · 图片 · 第 3 项");
    EXPECT_EQ(binding(QuickAction::pin, Source::favorites, 5).title(), "钉图 · 收藏 · 第 5 项");
}

TEST(QuickActionBinding, HistoryQuerySelectsOneRecordAtThePosition) {
    struct Case {
        QuickActionBinding binding;
        HistoryQuery expected;
    };
    const Case cases[] = {
        {binding(QuickAction::pin, Source::favorites, 2),
         {"", HistoryQuery::Kind::all, true, false, 1, 1, std::nullopt}},
        {binding(QuickAction::paste, Source::text, 1),
         {"", HistoryQuery::Kind::textAndLink, false, false, 0, 1, std::nullopt}},
        {binding(QuickAction::download, Source::image, 5),
         {"", HistoryQuery::Kind::image, false, false, 4, 1, std::nullopt}},
        {binding(QuickAction::paste, Source::all, 0), {"", HistoryQuery::Kind::all, false, false, 0, 1, std::nullopt}},
        {binding(QuickAction::paste, Source::all, std::numeric_limits<std::int64_t>::min()),
         {"", HistoryQuery::Kind::all, false, false, 0, 1, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding.title());
        EXPECT_EQ(c.binding.historyQuery(), c.expected);
    }
}

TEST(QuickActionBinding, PasteHotKeyIsTheFirstAssignedPasteBindingThatMatches) {
    const HotKey commandOne{18, kCommand};
    const HotKey optionF{3, HotKey::optionFlag};
    const auto& defaults = QuickActionBinding::defaults();

    EXPECT_EQ(QuickActionBinding::pasteHotKey(Source::all, 1, defaults), commandOne);
    EXPECT_EQ(QuickActionBinding::pasteHotKey(Source::all, 5, defaults), (HotKey{23, kCommand}));
    EXPECT_EQ(QuickActionBinding::pasteHotKey(Source::favorites, 1, defaults), HotKey::unset());
    EXPECT_EQ(QuickActionBinding::pasteHotKey(Source::all, 1, {}), HotKey::unset());

    const std::vector<QuickActionBinding> unsetThenAssigned = {
        binding(QuickAction::paste, Source::favorites, 2, HotKey{HotKey::unsetKeyCode, kCommand}),
        binding(QuickAction::paste, Source::favorites, 2, optionF),
        binding(QuickAction::paste, Source::favorites, 2, commandOne),
    };
    EXPECT_EQ(QuickActionBinding::pasteHotKey(Source::favorites, 2, unsetThenAssigned), optionF);
    EXPECT_EQ(QuickActionBinding::pasteHotKey(Source::favorites, 3, unsetThenAssigned), HotKey::unset());
    EXPECT_EQ(QuickActionBinding::pasteHotKey(Source::all, 2, unsetThenAssigned), HotKey::unset());

    const std::vector<QuickActionBinding> otherActions = {
        binding(QuickAction::pin, Source::all, 1, commandOne),
        binding(QuickAction::download, Source::all, 1, optionF),
    };
    EXPECT_EQ(QuickActionBinding::pasteHotKey(Source::all, 1, otherActions), HotKey::unset());
}

TEST(QuickActionBinding, DefaultsAreTheFifteenFactoryBindings) {
    const HotKey unset = HotKey::unset();
    const std::vector<QuickActionBinding> expected = {
        {defaultID(1), QuickAction::paste, Source::all, 1, {18, kCommand}},
        {defaultID(2), QuickAction::paste, Source::all, 2, {19, kCommand}},
        {defaultID(3), QuickAction::paste, Source::all, 3, {20, kCommand}},
        {defaultID(4), QuickAction::paste, Source::all, 4, {21, kCommand}},
        {defaultID(5), QuickAction::paste, Source::all, 5, {23, kCommand}},
        {defaultID(6), QuickAction::paste, Source::favorites, 1, unset},
        {defaultID(7), QuickAction::paste, Source::favorites, 2, unset},
        {defaultID(8), QuickAction::paste, Source::favorites, 3, unset},
        {defaultID(9), QuickAction::paste, Source::favorites, 4, unset},
        {defaultID(10), QuickAction::paste, Source::favorites, 5, unset},
        {defaultID(11), QuickAction::pin, Source::all, 1, unset},
        {defaultID(12), QuickAction::pin, Source::all, 2, unset},
        {defaultID(13), QuickAction::pin, Source::all, 3, unset},
        {defaultID(14), QuickAction::pin, Source::all, 4, unset},
        {defaultID(15), QuickAction::pin, Source::all, 5, unset},
    };
    EXPECT_EQ(QuickActionBinding::defaults(), expected);
    EXPECT_EQ(QuickActionBinding::defaults(), QuickActionBinding::migrating({}, {}));
}

TEST(QuickActionBinding, TenthDefaultIdIsWrittenInDecimalDigits) {
    const auto& defaults = QuickActionBinding::defaults();
    EXPECT_EQ(defaults[9].id.uuidString(), "00000000-0000-0000-0000-000000000010");
    EXPECT_EQ(defaults[14].id.uuidString(), "00000000-0000-0000-0000-000000000015");
}

TEST(QuickActionBinding, MigratingFillsMissingKeysAndUsesOnlyFive) {
    const HotKey k{0, HotKey::controlFlag};
    const HotKey f{11, HotKey::shiftFlag | kCommand};

    const std::vector<QuickActionBinding> one = QuickActionBinding::migrating({k}, {f});
    ASSERT_EQ(one.size(), 15u);
    EXPECT_EQ(one[0].hotKey, k);
    EXPECT_EQ(one[1].hotKey, (HotKey{19, kCommand}));
    EXPECT_EQ(one[2].hotKey, (HotKey{20, kCommand}));
    EXPECT_EQ(one[3].hotKey, (HotKey{21, kCommand}));
    EXPECT_EQ(one[4].hotKey, (HotKey{23, kCommand}));
    EXPECT_EQ(one[5].hotKey, f);
    for (std::size_t i = 6; i < one.size(); ++i) {
        EXPECT_EQ(one[i].hotKey, HotKey::unset()) << i;
    }

    const std::vector<HotKey> seven(7, k);
    const std::vector<QuickActionBinding> many = QuickActionBinding::migrating(seven, seven);
    ASSERT_EQ(many.size(), 15u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(many[i].hotKey, k) << i;
    }
    for (std::size_t i = 10; i < 15; ++i) {
        EXPECT_EQ(many[i].hotKey, HotKey::unset()) << i;
    }
    for (std::size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(many[i].id, QuickActionBinding::defaults()[i].id);
        EXPECT_EQ(many[i].position, QuickActionBinding::defaults()[i].position);
    }
}

TEST(QuickActionBindingJson, WritesFiveKeysWithTheUpperCaseId) {
    const QuickActionBinding first = QuickActionBinding::defaults().front();
    EXPECT_EQ(Json::write(toJson(first)),
              R"({"action":"paste","hotKey":{"keyCode":18,"modifierFlags":1048576},)"
              R"("id":"00000000-0000-0000-0000-000000000001","position":1,"source":"all"})");

    const QuickActionBinding custom = binding(QuickAction::download, Source::image, 3, HotKey{7, kCommand});
    EXPECT_EQ(toJson(custom)["id"], "6F9619FF-8B86-D011-B42D-00C04FC964FF");
}

TEST(QuickActionBindingJson, EveryDefaultEncodesAndDecodesEqual) {
    for (const QuickActionBinding& binding : QuickActionBinding::defaults()) {
        SCOPED_TRACE(binding.id.uuidString());
        EXPECT_EQ(fromJson<QuickActionBinding>(Json::parse(Json::write(toJson(binding)))), binding);
    }
}

TEST(QuickActionBindingJson, PositionMustLieInOneToFive) {
    EXPECT_EQ(fromJson<QuickActionBinding>(bindingJson(1)).position, 1);
    EXPECT_EQ(fromJson<QuickActionBinding>(bindingJson(5)).position, 5);
    for (int position : {0, 6, -1}) {
        SCOPED_TRACE(position);
        try {
            fromJson<QuickActionBinding>(bindingJson(position));
            ADD_FAILURE() << "decoded a binding at position " << position;
        } catch (const JsonDecodingError& error) {
            EXPECT_STREQ(error.what(), "快速操作序号必须在 1–5 之间");
        }
    }
}

TEST(QuickActionBindingJson, DecodingRefusesMissingKeysWrongTypesAndUnknownValues) {
    std::vector<std::pair<std::string, JsonValue>> documents;
    for (const char* key : {"id", "action", "source", "position", "hotKey"}) {
        JsonValue missing = bindingJson(1);
        missing.erase(key);
        documents.emplace_back(std::string("missing ") + key, missing);
        JsonValue null = bindingJson(1);
        null[key] = nullptr;
        documents.emplace_back(std::string("null ") + key, null);
    }
    const std::pair<const char*, JsonValue> replacements[] = {
        {"id", "not-a-uuid"}, {"id", 7},         {"action", "copy"},      {"source", "Text"},
        {"position", "1"},    {"position", 1.5}, {"hotKey", "command+1"}, {"hotKey", JsonValue{{"keyCode", 18}}},
    };
    for (const auto& [key, value] : replacements) {
        JsonValue document = bindingJson(1);
        document[key] = value;
        documents.emplace_back(std::string(key) + " = " + value.dump(), document);
    }
    documents.emplace_back("not an object", JsonValue::array());
    for (const auto& [name, document] : documents) {
        SCOPED_TRACE(name);
        EXPECT_THROW(fromJson<QuickActionBinding>(document), JsonDecodingError);
    }
}

TEST(QuickActionBindingJson, ReadsALowerCaseId) {
    JsonValue document = bindingJson(2);
    document["id"] = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
    EXPECT_EQ(fromJson<QuickActionBinding>(document),
              binding(QuickAction::paste, Source::all, 2, HotKey{18, kCommand}));
}

} // namespace
} // namespace tavrilune
