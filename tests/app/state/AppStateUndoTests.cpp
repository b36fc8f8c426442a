#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

TodoItem todo(std::uint64_t n) {
    return TodoItem{uuid(n),      fmt::format("待办 {}", n), "",           false,        "",
                    std::nullopt, TodoPriority::normal,      std::nullopt, std::nullopt, at(static_cast<double>(n))};
}

class StateUndoTest : public AppStateFixture {
protected:
    StateUndoTest() { useJSONBackend(); }

    PersistentDatabase stored() { return PersistentDatabase::decode(readBytes(support / "database.json")); }

    QRCodeRecord makeQRCode(const std::string& content) { return state->createQRCode(textRecord(1, 0), content); }

    // Old enough for the orphan sweep, which spares files younger than a day.
    static void age(const std::string& path) { setModified(path, -2 * 86'400); }
};

TEST_F(StateUndoTest, OnlyTheLastTodoDeletionCanBeUndoneAndOnlyWithinItsWindow) {
    ASSERT_TRUE(state->addTodo(todo(1)));
    ASSERT_TRUE(state->addTodo(todo(2)));

    ASSERT_TRUE(state->deleteTodo(todo(1)));
    ASSERT_TRUE(state->deleteTodo(todo(2)));
    EXPECT_TRUE(state->undoLastTodoDeletion());
    EXPECT_FALSE(state->undoLastTodoDeletion());
    EXPECT_EQ(idsOf(state->todos()), std::vector<Uuid>{uuid(2)});
    EXPECT_EQ(idsOf(stored().todos), std::vector<Uuid>{uuid(2)});

    ASSERT_TRUE(state->deleteTodo(todo(2)));
    scheduler->advance(AppState::undoWindow);
    EXPECT_FALSE(state->undoLastTodoDeletion());
    EXPECT_TRUE(state->todos().empty());
}

TEST_F(StateUndoTest, ADeletedQRCodeKeepsItsImageUntilItsDeletionIsFinal) {
    const QRCodeRecord first = makeQRCode("第一个");
    const QRCodeRecord second = makeQRCode("第二个");
    ASSERT_TRUE(fs::exists(first.imagePath));

    ASSERT_TRUE(state->deleteQRCode(first));
    EXPECT_TRUE(fs::exists(first.imagePath));
    scheduler->advance(AppState::undoWindow - 1);
    ASSERT_TRUE(state->deleteQRCode(second));
    EXPECT_FALSE(fs::exists(first.imagePath)) << "its undo ended when the second deletion was stored";
    EXPECT_TRUE(fs::exists(second.imagePath));

    // The first deletion's timer finds another deletion pending and leaves it alone.
    scheduler->advance(1);
    EXPECT_TRUE(fs::exists(second.imagePath));
    scheduler->advance(AppState::undoWindow - 1);
    EXPECT_FALSE(fs::exists(second.imagePath));
    EXPECT_FALSE(state->undoLastQRCodeDeletion());
    EXPECT_TRUE(state->qrCodes().empty());
}

TEST_F(StateUndoTest, ARestoredQRCodeKeepsItsImageAfterTheWindow) {
    makeQRCode("一个");
    const QRCodeRecord code = makeQRCode("恢复");

    ASSERT_TRUE(state->deleteQRCode(code));
    EXPECT_TRUE(state->undoLastQRCodeDeletion());
    scheduler->advance(AppState::undoWindow);

    EXPECT_TRUE(fs::exists(code.imagePath));
    EXPECT_EQ(state->qrCodes().front(), code);
    EXPECT_EQ(stored().qrCodes.size(), 2u);
}

// The sweep may have been queued before the deletion; what it spares is decided when it
// looks at the folder.
TEST_F(StateUndoTest, TheOrphanSweepSparesTheImageOfAnUndoableDeletion) {
    const QRCodeRecord code = makeQRCode("撤销中");
    age(code.imagePath);
    const fs::path stray = support / "QRCodes" / (uuid(77).uuidString() + ".png");
    writeBytes(stray, "png");
    age(stray.string());

    AppStateTestAccess::scheduleManagedStorageOrphanCleanup(*state);
    ASSERT_TRUE(state->deleteQRCode(code));
    settle();
    EXPECT_FALSE(fs::exists(stray)) << "the sweep ran";
    EXPECT_TRUE(fs::exists(code.imagePath));

    AppStateTestAccess::scheduleManagedStorageOrphanCleanup(*state);
    settle();
    EXPECT_TRUE(fs::exists(code.imagePath));
    ASSERT_TRUE(state->undoLastQRCodeDeletion());
    AppStateTestAccess::scheduleManagedStorageOrphanCleanup(*state);
    settle();
    EXPECT_TRUE(fs::exists(code.imagePath)) << "stored again";
}

} // namespace
} // namespace tavrilune::testing
