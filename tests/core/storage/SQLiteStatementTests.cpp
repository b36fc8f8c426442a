#include "core/storage/SQLiteStatement.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/storage/StorageTestSupport.h"

namespace tavrilune {
namespace {

using Cell = SQLiteRow::Cell;
using Bytes = std::vector<std::uint8_t>;

SQLiteRow rowOf(Cell cell) { return SQLiteRow{{std::move(cell)}}; }

TEST(SQLiteRowTest, TextOfEachCellKind) {
    const struct {
        Cell cell;
        std::string expected;
    } cases[] = {
        {std::string("héllo"), "héllo"},
        {std::int64_t{7}, "7"},
        {std::int64_t{-12}, "-12"},
        {2.0, "2.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {1.5e300, "1.5e+300"},
        {1700000000.25, "1700000000.25"},
        {Bytes{'a', 'b'}, ""},
        {SQLiteRow::Null{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowOf(c.cell).text(0), c.expected) << c.expected;
    }
    EXPECT_EQ(rowOf(std::string("x")).text(1), "");
    EXPECT_EQ(rowOf(std::string("x")).text(-1), "");
}

TEST(SQLiteRowTest, RealTextReadsBackAsTheSameValue) {
    for (const double value : {0.1 + 0.2, 1.0 / 3.0, 1e-300, 123456789.123456789, 4.0e15}) {
        const std::string text = SQLiteText::shortestRealText(value);
        EXPECT_EQ(std::stod(text), value) << text;
    }
}

TEST(SQLiteRowTest, Int64OfEachCellKind) {
    const struct {
        Cell cell;
        std::int64_t expected;
    } cases[] = {
        {std::string("-5"), -5},
        {std::string("+42"), 42},
        {std::string("12a"), 0},
        {std::string(""), 0},
        {std::string("-"), 0},
        {std::string(" 1"), 0},
        {std::string("1.5"), 0},
        {std::string("9223372036854775807"), std::numeric_limits<std::int64_t>::max()},
        {std::string("-9223372036854775808"), std::numeric_limits<std::int64_t>::min()},
        {std::string("9223372036854775808"), 0},
        {std::int64_t{99}, 99},
        {2.9, 2},
        {-2.9, -2},
        {1e19, 0},
        {std::nan(""), 0},
        {Bytes{'1'}, 0},
        {SQLiteRow::Null{}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowOf(c.cell).int64(0), c.expected) << rowOf(c.cell).text(0);
    }
}

TEST(SQLiteRowTest, DateOfEachCellKind) {
    const struct {
        Cell cell;
        Date expected;
    } cases[] = {
        {1700000000.5, Date::fromSecondsSince1970(1700000000.5)},
        {std::int64_t{86400}, Date::fromSecondsSince1970(86400)},
        {std::string("12.25"), Date::fromSecondsSince1970(12.25)},
        {std::string("-3e2"), Date::fromSecondsSince1970(-300)},
        {std::string("soon"), Date::fromSecondsSince1970(0)},
        {Bytes{'1'}, Date::distantPast()},
        {SQLiteRow::Null{}, Date::distantPast()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowOf(c.cell).date(0), c.expected) << rowOf(c.cell).text(0);
    }
    EXPECT_EQ(SQLiteRow{}.date(3), Date::distantPast());
}

TEST(SQLiteRowTest, OptionalReadsTreatNullAndMissingColumnsAsAbsent) {
    const SQLiteRow row{{std::string("a"), SQLiteRow::Null{}, 5.5}};
    EXPECT_EQ(row.optionalText(0), "a");
    EXPECT_EQ(row.optionalText(1), std::nullopt);
    EXPECT_EQ(row.optionalText(9), std::nullopt);
    EXPECT_EQ(row.optionalDate(2), Date::fromSecondsSince1970(5.5));
    EXPECT_EQ(row.optionalDate(1), std::nullopt);
}

class SQLiteBindingRoundTripTest : public testing::StoreFixture {
protected:
    void SetUp() override {
        store_ = makeStore();
        store_->open();
        store_->execute("CREATE TABLE t (v)");
    }

    SQLiteRow roundTrip(SQLiteBinding binding) {
        store_->execute("DELETE FROM t");
        store_->execute("INSERT INTO t (v) VALUES (?)", {std::move(binding)});
        const auto rows = store_->queryRows("SELECT v, typeof(v), length(CAST(v AS BLOB)) FROM t");
        EXPECT_EQ(rows.size(), 1u);
        return rows.at(0);
    }

    std::unique_ptr<SQLiteDatabaseStore> store_;
};

TEST_F(SQLiteBindingRoundTripTest, EachBindingKeepsItsValueAndType) {
    const std::string withNul("a\0b", 3);
    const struct {
        SQLiteBinding binding;
        Cell expected;
        std::string type;
    } cases[] = {
        // A text holding U+0000 is stored whole, so its stored bytes match its hash.
        {SQLiteBinding::text(withNul), withNul, "text"},
        {SQLiteBinding::text(""), std::string(), "text"},
        {SQLiteBinding::optionalText("x"), std::string("x"), "text"},
        {SQLiteBinding::optionalText(std::nullopt), SQLiteRow::Null{}, "null"},
        {SQLiteBinding::int64(std::numeric_limits<std::int64_t>::min()), std::numeric_limits<std::int64_t>::min(),
         "integer"},
        {SQLiteBinding::doubleValue(1700000000.123456), 1700000000.123456, "real"},
        {SQLiteBinding::optionalDouble(std::nullopt), SQLiteRow::Null{}, "null"},
        {SQLiteBinding::blob(Bytes{0, 1, 255}), Bytes{0, 1, 255}, "blob"},
        {SQLiteBinding::blob(Bytes{}), Bytes{}, "blob"},
    };
    for (const auto& c : cases) {
        const SQLiteRow row = roundTrip(c.binding);
        EXPECT_EQ(row.cells.at(0), c.expected) << c.type;
        EXPECT_EQ(row.text(1), c.type);
    }
    EXPECT_EQ(roundTrip(SQLiteBinding::text(withNul)).int64(2), 3);
}

TEST_F(SQLiteBindingRoundTripTest, InvalidUtf8ReadsWithReplacementCharacters) {
    store_->execute("INSERT INTO t (v) VALUES (CAST(X'61FF62C3' AS TEXT))");
    EXPECT_EQ(store_->queryRows("SELECT v FROM t").at(0).text(0), "a\xEF\xBF\xBD"
                                                                  "b\xEF\xBF\xBD");
}

TEST_F(SQLiteBindingRoundTripTest, SingleBlobIsAbsentForNoRowNullAndEmptyBlob) {
    store_->execute("INSERT INTO t (v) VALUES (?)", {SQLiteBinding::blob(Bytes{'{', '}'})});
    EXPECT_EQ(store_->querySingleBlob("SELECT v FROM t"), (Bytes{'{', '}'}));
    EXPECT_EQ(store_->querySingleBlob("SELECT v FROM t WHERE 0"), std::nullopt);
    EXPECT_EQ(store_->querySingleBlob("SELECT NULL"), std::nullopt);
    EXPECT_EQ(store_->querySingleBlob("SELECT X''"), std::nullopt);
}

TEST_F(SQLiteBindingRoundTripTest, StatementFailuresAreSqlFailedWithSQLiteMessageAndCode) {
    const auto failureOf = [&](auto&& action) -> SQLiteDatabaseError {
        try {
            action();
        } catch (const SQLiteDatabaseError& error) {
            return error;
        }
        ADD_FAILURE() << "no error";
        return SQLiteDatabaseError::sqlFailed("");
    };
    const SQLiteDatabaseError prepare = failureOf([&] { store_->execute("SELEC 1"); });
    EXPECT_EQ(prepare.errorCase(), SQLiteDatabaseError::Case::sqlFailed);
    EXPECT_NE(prepare.description().find("SQLite 操作失败：near \"SELEC\""), std::string::npos);
    EXPECT_EQ(prepare.resultCode(), SQLITE_ERROR);

    const SQLiteDatabaseError bind = failureOf([&] {
        store_->execute("SELECT ?", {SQLiteBinding::int64(1), SQLiteBinding::int64(2)});
    });
    EXPECT_EQ(bind.resultCode(), SQLITE_RANGE);

    store_->execute("CREATE TABLE u (k TEXT PRIMARY KEY)");
    store_->execute("INSERT INTO u VALUES ('a')");
    const SQLiteDatabaseError step = failureOf([&] { store_->execute("INSERT INTO u VALUES ('a')"); });
    EXPECT_EQ(step.resultCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    EXPECT_FALSE(step.isCorruption());
}

TEST_F(SQLiteBindingRoundTripTest, TransformsAndBodiesSeeRowsInOrderAndStopOnError) {
    store_->execute("INSERT INTO t (v) VALUES (1), (2), (3)");
    EXPECT_EQ(store_->queryRows("SELECT v FROM t ORDER BY v", {}, [](const SQLiteRow& row) { return row.int64(0); }),
              (std::vector<std::int64_t>{1, 2, 3}));

    int seen = 0;
    EXPECT_THROW(store_->forEachRow("SELECT v FROM t ORDER BY v", {},
                                    [&](const SQLiteRow&) {
                                        if (++seen == 2) {
                                            throw std::runtime_error("stop");
                                        }
                                    }),
                 std::runtime_error);
    EXPECT_EQ(seen, 2);
    // The interrupted statement was finalised: the connection still writes.
    EXPECT_NO_THROW(store_->execute("DELETE FROM t"));
}

} // namespace
} // namespace tavrilune
