// The store reads history pages with statements of its own choosing for speed. Here the
// plain statements that define the pages (a keyset condition written out with OR, and a
// search that sorts every candidate by its match group in SQL) serve as the reference,
// and every page of many queries over one varied history must come out the same.

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/history/FuzzySearch.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/Text.h"
#include "tests/core/storage/HistoryPageTestSupport.h"
#include "tests/core/storage/RecordStoreTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

using testing::addToFolder;
using testing::insertRecord;
using testing::StoredRecord;

std::string joined(const std::vector<std::string>& parts) {
    std::string result;
    for (const std::string& part : parts) {
        result += (result.empty() ? "" : " AND ") + part;
    }
    return result;
}

class ReferencePages {
public:
    explicit ReferencePages(SQLiteDatabaseStore& store) : store_(store) {}

    HistoryPage page(const HistoryQuery& query) {
        std::vector<std::string> conditions{"1 = 1"};
        std::vector<SQLiteBinding> bindings;
        if (query.favoritesOnly) {
            conditions.emplace_back("favorited_at IS NOT NULL");
        }
        if (query.excludingFolderMembers) {
            conditions.emplace_back(
                "NOT EXISTS (SELECT 1 FROM clipboard_group_members m WHERE m.record_id = clipboard_records.id)");
        }
        SQLiteDatabaseStore::appendKindCondition(query.kind, conditions, bindings);
        const std::string column = query.favoritesOnly ? "favorited_at" : "created_at";
        if (!Text::trimmed(query.query).empty()) {
            return search(query, joined(conditions), bindings, column);
        }

        HistoryPage page;
        page.query = query;
        page.totalCount =
            store_.queryRows("SELECT COUNT(*) FROM clipboard_records WHERE " + joined(conditions), bindings)
                .at(0)
                .int64(0);
        if (query.cursor) {
            const Date date = query.favoritesOnly ? query.cursor->favoritedAt.value_or(query.cursor->createdAt)
                                                  : query.cursor->createdAt;
            conditions.push_back("(" + column + " < ? OR (" + column + " = ? AND id < ?))");
            bindings.push_back(SQLiteBinding::doubleValue(date.secondsSince1970));
            bindings.push_back(SQLiteBinding::doubleValue(date.secondsSince1970));
            bindings.push_back(SQLiteBinding::text(query.cursor->recordID.uuidString()));
        }
        const std::int64_t offset = query.cursor ? 0 : query.offset;
        bindings.push_back(SQLiteBinding::int64(query.limit + 1));
        bindings.push_back(SQLiteBinding::int64(offset));
        std::vector<RecordRow> rows = store_.fetchRecordRows(
            std::string("SELECT ") + std::string(SQLiteRecordRows::recordColumns) + " FROM clipboard_records WHERE " +
                joined(conditions) + " ORDER BY " + column + " DESC, id DESC LIMIT ? OFFSET ?",
            bindings);
        page.hasMore = static_cast<std::int64_t>(rows.size()) > query.limit;
        if (page.hasMore) {
            rows.pop_back();
        }
        for (RecordRow& row : rows) {
            page.records.push_back(row.record);
        }
        const std::int64_t base = query.cursor ? query.cursor->matchedOffset : query.offset;
        setCursor(page, base);
        return page;
    }

private:
    HistoryPage search(const HistoryQuery& query, const std::string& where, std::vector<SQLiteBinding> bindings,
                       const std::string& column) {
        const std::string needle = Text::lowercased(FuzzySearch::normalize(query.query));
        const std::int64_t start = query.cursor ? query.cursor->matchedOffset : query.offset;
        bindings.push_back(SQLiteBinding::text(needle));
        bindings.push_back(SQLiteBinding::text(needle));

        std::int64_t textMatches = 0;
        std::vector<std::string> pageIDs;
        std::vector<std::string> sourceIDs;
        std::map<std::string, bool> sourceCache;
        const auto pageFull = [&] { return static_cast<std::int64_t>(pageIDs.size()) >= query.limit + 1; };
        store_.forEachRow("SELECT id, search_text, source_name FROM clipboard_records WHERE " + where +
                              " ORDER BY CASE WHEN search_text = ? THEN 0 WHEN instr(search_text, ?) > 0 THEN 1 "
                              "ELSE 2 END, " +
                              column + " DESC, id DESC",
                          bindings, [&](const SQLiteRow& row) {
                              if (FuzzySearch::matches(needle, row.text(1))) {
                                  if (textMatches >= start && !pageFull()) {
                                      pageIDs.push_back(row.text(0));
                                  }
                                  ++textMatches;
                              } else if (!row.isAbsent(2)) {
                                  const std::string name = row.text(2);
                                  if (!sourceCache.contains(name)) {
                                      sourceCache[name] = FuzzySearch::matchesSourceApplication(needle, name);
                                  }
                                  if (sourceCache[name]) {
                                      sourceIDs.push_back(row.text(0));
                                  }
                              }
                          });
        for (std::size_t i = 0; i < sourceIDs.size(); ++i) {
            if (!pageFull() && textMatches + static_cast<std::int64_t>(i) >= start) {
                pageIDs.push_back(sourceIDs[i]);
            }
        }

        HistoryPage page;
        page.query = query;
        page.totalCount = textMatches + static_cast<std::int64_t>(sourceIDs.size());
        page.hasMore = static_cast<std::int64_t>(pageIDs.size()) > query.limit;
        if (page.hasMore) {
            pageIDs.pop_back();
        }
        std::map<std::string, ClipboardRecord> byID;
        for (const std::string& id : pageIDs) {
            for (RecordRow& row :
                 store_.fetchRecordRows(std::string("SELECT ") + std::string(SQLiteRecordRows::recordColumns) +
                                            " FROM clipboard_records WHERE id IN (?)",
                                        {SQLiteBinding::text(id)})) {
                byID.emplace(row.record.id.uuidString(), row.record);
            }
        }
        for (const std::string& id : pageIDs) {
            if (byID.contains(id)) {
                page.records.push_back(byID.at(id));
            }
        }
        setCursor(page, start);
        return page;
    }

    static void setCursor(HistoryPage& page, std::int64_t base) {
        if (page.hasMore && !page.records.empty()) {
            const ClipboardRecord& last = page.records.back();
            page.nextCursor = HistoryCursor{
                last.createdAt, last.id,
                std::max<std::int64_t>(base + static_cast<std::int64_t>(page.records.size()), 0), last.favoritedAt};
        }
    }

    SQLiteDatabaseStore& store_;
};

class SQLiteHistoryPageEquivalenceTest : public testing::StoreFixture {
protected:
    void SetUp() override {
        store_ = makeStore();
        store_->open();
        fillVariedHistory();
    }

    // Three hundred records inserted out of date order: runs of equal dates, favourites
    // with shared favourite dates, every kind and an unknown one, folder members, search
    // keys that equal, contain or scatter the searched texts, stand-in characters,
    // invalid UTF-8 and source names that match only as a whole.
    void fillVariedHistory() {
        const std::vector<std::string> keys = {"abc",
                                               "xabcx",
                                               "axbxc",
                                               "ab",
                                               "a-b",
                                               "100%",
                                               "1000",
                                               "报告",
                                               "会议报告",
                                               "edit",
                                               "e-d-i-t",
                                               "",
                                               "zzz",
                                               "b",
                                               "kab",
                                               "a\xCD\xBE"
                                               "b",
                                               "\xFF"
                                               "ab",
                                               "\xEF\xA4\x80",
                                               "a_b",
                                               "editor",
                                               "abcabc",
                                               "\xE8\xB1\x88"};
        const std::vector<std::optional<std::string>> sources = {std::nullopt, "Editor",   "Terminal", "a-b",
                                                                 "ABC Tool",   "报告工具", ""};
        const std::vector<std::string> kinds = {"text", "link", "image", "file", "text", "picture"};
        std::mt19937 random(7);
        std::vector<StoredRecord> records;
        for (int i = 0; i < 300; ++i) {
            StoredRecord record;
            Uuid id;
            for (auto& byte : id.bytes) {
                byte = static_cast<std::uint8_t>(random());
            }
            record.id = id.uuidString();
            record.kind = kinds[random() % kinds.size()];
            record.searchText = keys[random() % keys.size()];
            if (random() % 3 == 0) {
                record.searchText += keys[random() % keys.size()];
            }
            record.sourceName = sources[random() % sources.size()];
            record.createdAt = 1000.0 + static_cast<double>(i / 3);
            if (random() % 4 == 0) {
                record.favoritedAt = 5000.0 + static_cast<double>(random() % 20);
            }
            records.push_back(record);
        }
        std::shuffle(records.begin(), records.end(), random);
        store_->transaction([&] {
            for (std::size_t i = 0; i < records.size(); ++i) {
                insertRecord(*store_, records[i]);
                if (i % 5 == 0) {
                    addToFolder(*store_, records[i].id, i % 2 == 0 ? "F" : "G");
                }
            }
        });
    }

    // Keys too long to be kept in memory whole, the needle in their kept head, after it,
    // or cut by its end inside a character; and rows whose cells are not of the classes
    // the program writes: lower-case ids, a date stored as text, a key stored as a blob.
    void addLongAndOddRecords() {
        const std::string filler(SearchKeyTable::keptKeyLength, 'z');
        const std::string cutShort(SearchKeyTable::keptKeyLength - 1, 'z');
        const std::vector<std::string> longKeys = {"abc" + filler,
                                                   filler + "abc",
                                                   filler + "a" + filler + "b",
                                                   filler + "\xEF\xA4\x80",
                                                   filler,
                                                   "报告" + filler,
                                                   cutShort + "\xC3\xA9"
                                                              "abc",
                                                   cutShort.substr(1) + "报告",
                                                   "a\xCD\xBE" + filler,
                                                   "xe\xCC\x81" + filler};
        for (std::size_t i = 0; i < longKeys.size(); ++i) {
            StoredRecord record;
            record.id = testing::numberedID(9000 + i);
            record.searchText = longKeys[i];
            record.sourceName = i % 2 == 0 ? std::optional<std::string>("Editor") : std::nullopt;
            record.createdAt = 1010.0 + static_cast<double>(i);
            insertRecord(*store_, record);
        }
        StoredRecord odd;
        odd.id = "00000000-0000-0000-0000-00000000abcd";
        odd.searchText = "abc";
        odd.createdAt = 1020;
        insertRecord(*store_, odd);
        odd.id = "00000000-0000-0000-0000-0000000FaBcD";
        insertRecord(*store_, odd);
        odd.id = testing::numberedID(9100);
        insertRecord(*store_, odd);
        store_->execute("UPDATE clipboard_records SET created_at = 'soon' WHERE id = ?", {SQLiteBinding::text(odd.id)});
        odd.id = testing::numberedID(9101);
        odd.favoritedAt = 5010;
        insertRecord(*store_, odd);
        store_->execute("UPDATE clipboard_records SET favorited_at = 'then' WHERE id = ?",
                        {SQLiteBinding::text(odd.id)});
        odd.id = testing::numberedID(9102);
        odd.sourceName = "Editor";
        insertRecord(*store_, odd);
        store_->execute("UPDATE clipboard_records SET search_text = CAST('xeditx' AS BLOB) WHERE id = ?",
                        {SQLiteBinding::text(odd.id)});
    }

    std::unique_ptr<SQLiteDatabaseStore> store_;
};

std::string describe(const HistoryQuery& query);

// Compares the query's page and every page after it, following the cursors; the number
// of pages compared.
int compareThisAndLaterPages(ReferencePages& reference, SQLiteDatabaseStore& store, HistoryQuery query) {
    int pages = 0;
    for (int guard = 0; guard < 100; ++guard) {
        const HistoryPage expected = reference.page(query);
        const HistoryPage actual = store.fetchHistoryPage(query);
        EXPECT_EQ(actual, expected) << describe(query);
        ++pages;
        if (actual != expected || !actual.nextCursor) {
            break;
        }
        query.cursor = actual.nextCursor;
    }
    return pages;
}

std::string describe(const HistoryQuery& query) {
    return "query \"" + query.query + "\" kind " + std::string(rawValue(query.kind)) + " favourites " +
           std::to_string(query.favoritesOnly) + " excluding " + std::to_string(query.excludingFolderMembers) +
           " offset " + std::to_string(query.offset) + " cursor offset " +
           std::to_string(query.cursor ? query.cursor->matchedOffset : -1);
}

TEST_F(SQLiteHistoryPageEquivalenceTest, EveryPageMatchesThePlainStatements) {
    // Half the rows in memory: searches rank those and scan the rest.
    ASSERT_TRUE(store_->readSearchKeyPiece(150));
    ReferencePages reference(*store_);
    const std::vector<std::string> texts = {"",     "ab", "abc", "e",       " Edit ", "报告",
                                            "100%", ";",  "豈",  "nothing", "A b",    "\xC3\xA9"};
    int pagesCompared = 0;
    for (const HistoryQuery::Kind kind : allHistoryQueryKinds()) {
        for (const bool favoritesOnly : {false, true}) {
            for (const bool excluding : {false, true}) {
                for (const std::string& text : texts) {
                    for (const std::int64_t offset : {0, 4}) {
                        HistoryQuery query;
                        query.query = text;
                        query.kind = kind;
                        query.favoritesOnly = favoritesOnly;
                        query.excludingFolderMembers = excluding;
                        query.offset = offset;
                        query.limit = 7;
                        pagesCompared += compareThisAndLaterPages(reference, *store_, query);
                        ASSERT_FALSE(HasFailure());
                    }
                }
            }
        }
    }
    EXPECT_GT(pagesCompared, 1000);
}

// How much of the search keys is in memory when the pages are compared: a piece more
// before each comparison, or every row. (Without any, a search scans as the folder
// filter's pages do.)
enum class KeyReading { inPieces, whole };

class SQLiteHistoryPageWritesTest : public SQLiteHistoryPageEquivalenceTest,
                                    public ::testing::WithParamInterface<KeyReading> {
protected:
    void readKeys() {
        switch (GetParam()) {
        case KeyReading::inPieces: (void)store_->readSearchKeyPiece(64); return;
        case KeyReading::whole: store_->prepareSearchKeys(); return;
        }
    }
};

// The search keys are kept in memory between searches; whatever writes the history, the
// pages must stay exactly those of the plain statements.
TEST_P(SQLiteHistoryPageWritesTest, PagesFollowEveryWriteToTheHistory) {
    addLongAndOddRecords();
    ReferencePages reference(*store_);
    std::vector<HistoryQuery> queries;
    for (const HistoryQuery::Kind kind :
         {HistoryQuery::Kind::all, HistoryQuery::Kind::textAndLink, HistoryQuery::Kind::image}) {
        for (const bool favoritesOnly : {false, true}) {
            for (const std::string text :
                 {"ab", "abc", " Edit ", "报告", "豈", "zzz", "a\xCD\xBE", "\xC3\xA9", "z报", "e"}) {
                HistoryQuery query;
                query.query = text;
                query.kind = kind;
                query.favoritesOnly = favoritesOnly;
                query.limit = 9;
                queries.push_back(query);
            }
        }
    }
    // The search compared last comes first again, so that a ranking kept from before the
    // write is asked for.
    const auto compareEveryPage = [&](const std::string& after) {
        SCOPED_TRACE("after " + after);
        readKeys();
        compareThisAndLaterPages(reference, *store_, queries.back());
        for (const HistoryQuery& query : queries) {
            ASSERT_FALSE(HasFailure());
            compareThisAndLaterPages(reference, *store_, query);
        }
    };
    const auto idAt = [&](int position) {
        return Uuid::fromString(store_
                                    ->queryRows("SELECT id FROM clipboard_records ORDER BY rowid LIMIT 1 OFFSET ?",
                                                {SQLiteBinding::int64(position)})
                                    .at(0)
                                    .text(0))
            .value();
    };
    ClipboardHistoryLimits roomy = ClipboardHistoryLimits::defaults();
    roomy.retentionDays = 0;
    roomy.maximumRecordCount = ClipboardHistoryLimits::maximumRecordCountBound;
    roomy.maximumTotalTextBytes = ClipboardHistoryLimits::maximumTotalTextBytesBound;

    compareEveryPage("the first search");

    store_->upsertRecord(testing::recordFixture(testing::numberedUuid(7001), ClipboardKind::text, "New ABC note",
                                                "New ABC note", std::nullopt, std::nullopt, "Editor"),
                         roomy);
    compareEveryPage("a new record");

    ClipboardRecord again = testing::recordFixture(testing::numberedUuid(7002), ClipboardKind::link, "報告 ab",
                                                   std::nullopt, "https://ab.example/報告");
    again.contentHash = "hash-" + idAt(10).uuidString();
    again.createdAt = Date::fromSecondsSince1970(4000);
    store_->upsertRecord(again, roomy);
    compareEveryPage("a copy merged into a stored record");

    store_->updateLastUsed(idAt(20), Date::fromSecondsSince1970(4100));
    store_->setFavorite(idAt(30), Date::fromSecondsSince1970(6000));
    store_->setFavorite(idAt(31), std::nullopt);
    compareEveryPage("use and favourites");

    store_->createGroup(ClipboardGroup(testing::numberedUuid(7100), "folder", 1, Date::fromSecondsSince1970(10)),
                        {idAt(40), idAt(41)});
    store_->deleteRecord(idAt(50));
    compareEveryPage("a new folder and a deletion");

    store_->deleteRecords(HistoryDeletion{HistoryQuery::Kind::link, false, false});
    ClipboardHistoryLimits tight = roomy;
    tight.maximumRecordCount = 200;
    store_->enforceBudgets(tight);
    compareEveryPage("a bulk deletion and the budget");

    EXPECT_THROW(store_->transaction([&] {
        store_->execute("UPDATE clipboard_records SET search_text = 'abc' WHERE id = ?",
                        {SQLiteBinding::text(idAt(60).uuidString())});
        store_->execute("DELETE FROM clipboard_records WHERE id = ?", {SQLiteBinding::text(idAt(61).uuidString())});
        throw std::runtime_error("changed its mind");
    }),
                 SQLiteDatabaseError);
    compareEveryPage("a write rolled back");

    testing::RawDatabase(databasePath())
        .exec("UPDATE clipboard_records SET search_text = 'abcabc' WHERE rowid IN (SELECT rowid FROM "
              "clipboard_records LIMIT 5)");
    compareEveryPage("another connection's write");

    // Without foreign keys to honour, SQLite empties a table without visiting its rows.
    store_->execute("PRAGMA foreign_keys = OFF");
    store_->execute("DELETE FROM clipboard_records");
    store_->execute("PRAGMA foreign_keys = ON");
    StoredRecord alone;
    alone.id = testing::numberedID(8000);
    alone.searchText = "abc";
    insertRecord(*store_, alone);
    compareEveryPage("the table emptied at once");
}

INSTANTIATE_TEST_SUITE_P(KeysInMemory, SQLiteHistoryPageWritesTest,
                         ::testing::Values(KeyReading::inPieces, KeyReading::whole), [](const auto& info) {
                             switch (info.param) {
                             case KeyReading::inPieces: return "InPieces";
                             case KeyReading::whole: return "Whole";
                             }
                             return "";
                         });

} // namespace
} // namespace tavrilune
