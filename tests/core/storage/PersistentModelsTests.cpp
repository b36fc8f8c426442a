#include "core/storage/PersistentModels.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

const std::string kRecordID = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// A record with every required key, spliced into a document as its only record.
std::string recordJson(const std::string& extraMembers = "") {
    return R"({"contentHash":"h","createdAt":"2024-03-05T14:07:09Z","id":")" + kRecordID +
           R"(","kindRawValue":"text","preview":"p")" + extraMembers + "}";
}

std::string documentWithRecords(const std::vector<std::string>& records) {
    std::string list;
    for (const std::string& record : records) {
        list += (list.empty() ? "" : ",") + record;
    }
    return R"({"schemaVersion":2,"records":[)" + list + "]}";
}

PersistentClipboardRecord fullRecord() {
    PersistentClipboardRecord record;
    record.id = *Uuid::fromString(kRecordID);
    record.kindRawValue = "image";
    record.preview = "预览";
    record.text = "文本";
    record.urlString = "https://example.org/a";
    record.imagePath = "Images/a.png";
    record.sourceApplicationName = "编辑器";
    record.sourceApplicationBundleIdentifier = "org.example.editor";
    record.contentHash = "hash";
    record.createdAt = Date{1'709'647'629};
    record.lastUsedAt = Date{1'709'647'630};
    record.favoritedAt = Date{1'709'647'631};
    return record;
}

TEST(PersistentDatabaseTest, EmptyObjectReadsAsVersionOneAndWritesEveryKey) {
    const PersistentDatabase database = PersistentDatabase::decode("{}");
    EXPECT_EQ(database.schemaVersion, 1);
    EXPECT_TRUE(database.records.empty());
    EXPECT_TRUE(database.todos.empty());
    EXPECT_TRUE(database.qrCodes.empty());
    EXPECT_EQ(database.settings, PersistentSettings());

    const std::string written = database.encode();
    EXPECT_TRUE(written.starts_with(R"({"qrCodes":[],"records":[],"schemaVersion":1,"settings":{)")) << written;
    EXPECT_TRUE(written.ends_with(R"(},"todos":[]})")) << written;
    EXPECT_EQ(written.find('\n'), std::string::npos);

    EXPECT_EQ(PersistentDatabase{}.schemaVersion, 2);
    EXPECT_EQ(PersistentDatabase::decode(PersistentDatabase{}.encode()), PersistentDatabase{});
}

TEST(PersistentDatabaseTest, SchemaVersionIsReadBeforeAnythingElse) {
    try {
        PersistentDatabase::decode(R"({"schemaVersion":3,"records":"not a list"})");
        FAIL() << "a newer document was read";
    } catch (const PersistentDatabaseError& error) {
        EXPECT_EQ(error.version(), 3);
    }
    EXPECT_EQ(PersistentDatabase::decode(R"({"schemaVersion":0})").schemaVersion, 0);
    EXPECT_EQ(PersistentDatabase::decode(R"({"schemaVersion":-1})").schemaVersion, -1);
    EXPECT_EQ(PersistentDatabase::decode(R"({"schemaVersion":null})").schemaVersion, 1);
    EXPECT_THROW(PersistentDatabase::decode(R"({"schemaVersion":"2"})"), JsonDecodingError);
    EXPECT_THROW(PersistentDatabase::decode(R"({"schemaVersion":2.5})"), JsonDecodingError);
    EXPECT_THROW(PersistentDatabase::decode("[]"), JsonDecodingError);
    EXPECT_THROW(PersistentDatabase::decode(R"({"records":)"), JsonDecodingError);
}

TEST(PersistentDatabaseTest, OneBadRecordMakesTheWholeDocumentUnreadable) {
    const std::string sound = recordJson();
    ASSERT_EQ(PersistentDatabase::decode(documentWithRecords({sound})).records.size(), 1u);

    const std::vector<std::string> required = {"contentHash", "createdAt", "id", "kindRawValue", "preview"};
    for (const std::string& key : required) {
        JsonValue damaged = Json::parse(sound);
        damaged.erase(key);
        EXPECT_THROW(PersistentDatabase::decode(documentWithRecords({sound, Json::write(damaged)})), JsonDecodingError)
            << "without " << key;
        damaged[key] = nullptr;
        EXPECT_THROW(PersistentDatabase::decode(documentWithRecords({sound, Json::write(damaged)})), JsonDecodingError)
            << key << " null";
    }

    const std::vector<std::string> wrongTypes = {
        R"(,"text":5)",          R"(,"lastUsedAt":"yesterday")", R"(,"favoritedAt":1709647629)",
        R"(,"imagePath":false)", R"(,"urlString":["a"])",
    };
    for (const std::string& member : wrongTypes) {
        EXPECT_THROW(PersistentDatabase::decode(documentWithRecords({sound, recordJson(member)})), JsonDecodingError)
            << member;
    }

    EXPECT_THROW(PersistentDatabase::decode(R"({"records":{}})"), JsonDecodingError);
    EXPECT_THROW(PersistentDatabase::decode(R"({"settings":[]})"), JsonDecodingError);

    try {
        PersistentDatabase::decode(documentWithRecords({sound, R"({"id":")" + kRecordID + R"("})"}));
        FAIL() << "a record without its keys was read";
    } catch (const JsonDecodingError& error) {
        EXPECT_NE(std::string(error.what()).find("records[1]"), std::string::npos) << error.what();
    }
}

TEST(PersistentDatabaseTest, OptionalKeysAbsentOrNullAreLeftOutAndUnknownKeysDropped) {
    const PersistentDatabase database =
        PersistentDatabase::decode(R"({"extra":1,"records":[)" + recordJson(R"(,"text":null,"unknown":true)") + "]}");
    ASSERT_EQ(database.records.size(), 1u);
    EXPECT_FALSE(database.records[0].text.has_value());

    EXPECT_EQ(Json::write(toJson(database.records[0])),
              R"({"contentHash":"h","createdAt":"2024-03-05T14:07:09Z","id":")" + kRecordID +
                  R"(","kindRawValue":"text","preview":"p"})");
    const std::string written = database.encode();
    EXPECT_EQ(written.find("extra"), std::string::npos);
}

TEST(PersistentDatabaseTest, RecordFormsRoundTripInTheirWrittenForm) {
    PersistentTodoItem todo;
    todo.id = *Uuid::fromString("00000000-0000-0000-0000-00000000000A");
    todo.title = "买牛奶";
    todo.detail = "两盒";
    todo.isCompleted = true;
    todo.categoryPath = "家/厨房";
    todo.externalLinkString = "https://example.org";
    todo.priorityRawValue = "urgent";
    todo.dueDate = Date{1'709'700'000};
    todo.sourceRecordID = *Uuid::fromString(kRecordID);
    todo.createdAt = Date{1'709'600'000};

    PersistentQRCodeRecord code;
    code.id = *Uuid::fromString("00000000-0000-0000-0000-00000000000B");
    code.content = "内容";
    code.imagePath = "QRCodes/b.png";
    code.createdAt = Date{1'709'600'001};

    PersistentDatabase database;
    database.records = {fullRecord(), fullRecord()}; // repeated ids are kept as they are
    database.todos = {todo};
    database.qrCodes = {code};

    const std::string written = database.encode();
    EXPECT_EQ(PersistentDatabase::decode(written), database);
    EXPECT_EQ(Json::write(toJson(fullRecord())),
              R"({"contentHash":"hash","createdAt":"2024-03-05T14:07:09Z","favoritedAt":"2024-03-05T14:07:11Z",)"
              R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","imagePath":"Images\/a.png","kindRawValue":"image",)"
              R"("lastUsedAt":"2024-03-05T14:07:10Z","preview":"预览","sourceApplicationBundleIdentifier":)"
              R"("org.example.editor","sourceApplicationName":"编辑器","text":"文本","urlString":)"
              R"("https:\/\/example.org\/a"})");
    EXPECT_EQ(Json::write(toJson(todo)),
              R"({"categoryPath":"家\/厨房","createdAt":"2024-03-05T00:53:20Z","detail":"两盒",)"
              R"("dueDate":"2024-03-06T04:40:00Z","externalLinkString":"https:\/\/example.org",)"
              R"("id":"00000000-0000-0000-0000-00000000000A","isCompleted":true,"priorityRawValue":"urgent",)"
              R"("sourceRecordID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","title":"买牛奶"})");
}

TEST(PersistentDatabaseTest, FractionsOfASecondAndLowerCaseIdsDoNotSurviveTheFile) {
    PersistentClipboardRecord record = fullRecord();
    record.createdAt = Date{1'709'647'629.75};
    PersistentDatabase database;
    database.records = {record};
    const PersistentDatabase reread = PersistentDatabase::decode(database.encode());
    EXPECT_EQ(reread.records[0].createdAt, Date{1'709'647'629});

    std::string lowerCase = recordJson();
    lowerCase.replace(lowerCase.find(kRecordID), kRecordID.size(), "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    const std::string written = PersistentDatabase::decode(documentWithRecords({lowerCase})).encode();
    EXPECT_NE(written.find(kRecordID), std::string::npos);
}

TEST(PersistentDatabaseTest, UnknownRawValuesReadAsStoredAndFallBackInTheDomain) {
    const struct {
        std::string kind;
        ClipboardKind expected;
    } kinds[] = {
        {"text", ClipboardKind::text}, {"link", ClipboardKind::link},  {"image", ClipboardKind::image},
        {"file", ClipboardKind::file}, {"Image", ClipboardKind::text}, {"picture", ClipboardKind::text},
        {"", ClipboardKind::text},
    };
    for (const auto& c : kinds) {
        PersistentClipboardRecord stored = fullRecord();
        stored.kindRawValue = c.kind;
        const ClipboardRecord domain = stored.domainRecord();
        EXPECT_EQ(domain.kind, c.expected) << c.kind;
        EXPECT_EQ(PersistentClipboardRecord(domain).kindRawValue, rawValue(c.expected)) << c.kind;
    }

    const struct {
        std::string priority;
        TodoPriority expected;
    } priorities[] = {
        {"low", TodoPriority::low},    {"normal", TodoPriority::normal}, {"high", TodoPriority::high},
        {"Low", TodoPriority::normal}, {"urgent", TodoPriority::normal},
    };
    for (const auto& c : priorities) {
        PersistentTodoItem stored;
        stored.priorityRawValue = c.priority;
        EXPECT_EQ(stored.domainTodo().priority, c.expected) << c.priority;
    }

    const ClipboardRecord domain = fullRecord().domainRecord();
    EXPECT_EQ(PersistentClipboardRecord(domain), fullRecord());
    EXPECT_EQ(PersistentClipboardRecord(domain).domainRecord(), domain);
}

} // namespace
} // namespace tavrilune
