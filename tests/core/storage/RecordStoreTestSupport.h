#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/ClipboardRecord.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/ImageInfoReader.h"
#include "tests/core/storage/StorageTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune::testing {

// Pixel sizes by file, as a header reader would report them; other files are unreadable.
class FakeImageInfoReader final : public ImageInfoReader {
public:
    std::optional<ImagePixelSize> pixelSize(const std::filesystem::path& file) const override {
        const auto found = sizes.find(file.lexically_normal());
        if (found == sizes.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    std::map<std::filesystem::path, ImagePixelSize> sizes;
};

// The failure a call throws, as the given error type; a test failure when it throws
// nothing or something else.
template <typename Error, typename Action>
std::optional<Error> errorOf(Action&& action) {
    try {
        action();
    } catch (const Error& error) {
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "unexpected error: " << other.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "no error";
    return std::nullopt;
}

// 00000000-0000-0000-0000-<n as 12 hex digits>.
inline Uuid numberedUuid(std::uint64_t value) {
    Uuid id;
    for (int index = 0; index < 8; ++index) {
        id.bytes[15 - index] = static_cast<std::uint8_t>(value >> (8 * index));
    }
    return id;
}

// An open store with an "Images" folder, a fake image reader and helpers to build
// records and look at the rows.
class RecordStoreFixture : public StoreFixture {
protected:
    void SetUp() override {
        std::filesystem::create_directories(imagesFolder());
        store_ = makeRecordStore();
        store_->open();
    }

    std::unique_ptr<SQLiteDatabaseStore> makeRecordStore() {
        return std::make_unique<SQLiteDatabaseStore>(databasePath(), imagesFolder(), folder() / "QRCodes", posix_,
                                                     clock_, uuids_, images_);
    }

    std::filesystem::path imagesFolder() const { return folder() / "Images"; }

    // A file of `size` bytes in the image folder, with a companion of `companionSize`
    // bytes when that is not 0.
    std::filesystem::path writeImage(const std::string& name, std::size_t size, std::size_t companionSize = 0) {
        const std::filesystem::path path = imagesFolder() / name;
        writeBytes(path, std::string(size, 'p'));
        if (companionSize > 0) {
            writeBytes(path.string() + ".pasteboard", std::string(companionSize, 'b'));
        }
        return path;
    }

    static Uuid uuid(std::uint64_t value) { return numberedUuid(value); }

    // A text record created `secondsAgo` before the clock's now, its hash its text.
    ClipboardRecord textRecord(std::uint64_t id, const std::string& text, double secondsAgo = 0) const {
        ClipboardRecord record = testing::recordFixture(uuid(id), ClipboardKind::text, text, text);
        record.contentHash = "hash-" + text;
        record.createdAt = clock_.now().addingSeconds(-secondsAgo);
        return record;
    }

    ClipboardRecord imageRecord(std::uint64_t id, const std::string& path, double secondsAgo = 0) const {
        ClipboardRecord record = testing::recordFixture(uuid(id), ClipboardKind::image, "图片");
        record.imagePath = path;
        record.contentHash = "image-" + std::to_string(id);
        record.createdAt = clock_.now().addingSeconds(-secondsAgo);
        return record;
    }

    HistoryCleanupPreview upsert(const ClipboardRecord& record, const std::optional<Uuid>& group = std::nullopt) {
        return store_->upsertRecord(record, ClipboardHistoryLimits::defaults(), group);
    }

    // One column of the record row, as text ("NULL" for NULL); "" when there is no row.
    std::string column(const Uuid& id, const std::string& name) {
        const std::vector<SQLiteRow> rows = store_->queryRows("SELECT " + name + " FROM clipboard_records WHERE id = ?",
                                                              {SQLiteBinding::text(id.uuidString())});
        if (rows.empty()) {
            return "";
        }
        return rows.front().isAbsent(0) ? "NULL" : rows.front().text(0);
    }

    // Stored ids, newest first.
    std::vector<std::string> storedIDs() {
        std::vector<std::string> ids;
        for (const SQLiteRow& row :
             store_->queryRows("SELECT id FROM clipboard_records ORDER BY created_at DESC, id DESC")) {
            ids.push_back(row.text(0));
        }
        return ids;
    }

    std::int64_t changeCount() { return store_->currentChangeCount(); }

    std::int64_t count(const std::string& table) {
        return store_->queryRows("SELECT COUNT(*) FROM " + table).at(0).int64(0);
    }

    FakeImageInfoReader images_;
    std::unique_ptr<SQLiteDatabaseStore> store_;
};

} // namespace tavrilune::testing
