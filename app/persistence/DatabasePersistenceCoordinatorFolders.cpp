#include <algorithm>

#include "app/persistence/DatabasePersistenceCoordinator.h"

// Folders, todos, QR codes and the managed files the stored rows point to.
namespace tavrilune {

namespace fs = std::filesystem;

namespace {

SQLiteDatabaseError foldersUnavailable() {
    return SQLiteDatabaseError::transactionFailed("数据库处于兜底模式，暂时不能使用收藏夹");
}

void resolveImagePaths(std::vector<ClipboardRecord>& records, const fs::path& images) {
    for (ClipboardRecord& record : records) {
        if (record.imagePath) {
            record.imagePath = ManagedPaths::resolveManagedPath(*record.imagePath, images);
        }
    }
}

// Replaces the first stored item with the same id in place, else appends.
template <typename Stored>
void replaceOrAppend(std::vector<Stored>& list, Stored item) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const Stored& s) { return s.id == item.id; });
    if (found != list.end()) {
        *found = std::move(item);
    } else {
        list.push_back(std::move(item));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Folders

void DatabasePersistenceCoordinator::fetchGroups(PersistenceCompletion<GroupListing> completion) {
    onQueue<GroupListing>([this] { return groupsOnQueue(); }, std::move(completion));
}

DatabasePersistenceCoordinator::GroupListing DatabasePersistenceCoordinator::groupsOnQueue() {
    return onBackend(
        [&](SQLiteDatabaseStore& store) {
            GroupListing listing;
            listing.groups = store.fetchGroups();
            const fs::path images = folders().images;
            for (ClipboardGroupSummary& summary : listing.groups) {
                resolveImagePaths(summary.previewRecords, images);
            }
            listing.membership = store.fetchGroupMembershipIndex();
            return listing;
        },
        [] { return GroupListing{}; });
}

void DatabasePersistenceCoordinator::fetchGroupMembers(Uuid groupID, std::int64_t limit,
                                                       PersistenceCompletion<std::vector<ClipboardRecord>> completion) {
    onQueue<std::vector<ClipboardRecord>>(
        [this, groupID, limit] {
            return onBackend(
                [&](SQLiteDatabaseStore& store) {
                    std::vector<ClipboardRecord> members = store.fetchGroupMembers(groupID, limit);
                    resolveImagePaths(members, folders().images);
                    return members;
                },
                [] { return std::vector<ClipboardRecord>{}; });
        },
        std::move(completion));
}

void DatabasePersistenceCoordinator::createGroup(ClipboardGroup group, std::vector<Uuid> recordIDs,
                                                 PersistenceCompletion<void> completion) {
    onQueue<void>(
        [this, group = std::move(group), recordIDs = std::move(recordIDs)] {
            onWritableBackend([&](SQLiteDatabaseStore& store) { store.createGroup(group, recordIDs); },
                              [] { throw foldersUnavailable(); });
        },
        std::move(completion));
}

void DatabasePersistenceCoordinator::updateGroup(Uuid id, std::optional<std::string> name,
                                                 std::optional<std::int64_t> colorIndex,
                                                 PersistenceCompletion<void> completion) {
    onQueue<void>(
        [this, id, name = std::move(name), colorIndex] {
            onWritableBackend(
                [&](SQLiteDatabaseStore& store) { store.updateGroup(id, name, colorIndex, services_.clock.now()); },
                [] { throw foldersUnavailable(); });
        },
        std::move(completion));
}

void DatabasePersistenceCoordinator::deleteGroup(Uuid id, PersistenceCompletion<void> completion) {
    onQueue<void>(
        [this, id] {
            onWritableBackend([&](SQLiteDatabaseStore& store) { store.deleteGroup(id); },
                              [] { throw foldersUnavailable(); });
        },
        std::move(completion));
}

void DatabasePersistenceCoordinator::setGroupMembership(std::vector<Uuid> recordIDs, Uuid groupID, bool isMember,
                                                        PersistenceCompletion<void> completion) {
    onQueue<void>(
        [this, recordIDs = std::move(recordIDs), groupID, isMember] {
            onWritableBackend(
                [&](SQLiteDatabaseStore& store) {
                    store.setGroupMembership(recordIDs, groupID, isMember, services_.clock.now());
                },
                [] { throw foldersUnavailable(); });
        },
        std::move(completion));
}

// ---------------------------------------------------------------------------------------
// Todos and QR codes

void DatabasePersistenceCoordinator::saveTodo(const TodoItem& todo) {
    queue_.sync([&] {
        onWritableBackend([&](SQLiteDatabaseStore& store) { store.saveTodo(todo); },
                          [&] {
                              PersistentDatabase document = workingJSONDocument();
                              replaceOrAppend(document.todos, PersistentTodoItem(todo));
                              commitJSONDocument(std::move(document));
                          });
    });
}

void DatabasePersistenceCoordinator::deleteTodo(const Uuid& id) {
    queue_.sync([&] {
        onWritableBackend([&](SQLiteDatabaseStore& store) { store.deleteTodo(id); },
                          [&] { eraseFromJSONDocument(&PersistentDatabase::todos, id); });
    });
}

void DatabasePersistenceCoordinator::saveQRCode(const QRCodeRecord& code) {
    queue_.sync([&] {
        QRCodeRecord stored = code;
        stored.imagePath = ManagedPaths::normalizeManagedPath(services_.fileSystem, code.imagePath, folders().qrCodes);
        onWritableBackend([&](SQLiteDatabaseStore& store) { store.saveQRCode(stored); },
                          [&] {
                              PersistentDatabase document = workingJSONDocument();
                              replaceOrAppend(document.qrCodes, PersistentQRCodeRecord(stored));
                              commitJSONDocument(std::move(document));
                          });
    });
}

void DatabasePersistenceCoordinator::deleteQRCode(const Uuid& id) {
    queue_.sync([&] {
        onWritableBackend([&](SQLiteDatabaseStore& store) { store.deleteQRCode(id); },
                          [&] { eraseFromJSONDocument(&PersistentDatabase::qrCodes, id); });
    });
}

// ---------------------------------------------------------------------------------------
// References to managed files

bool DatabasePersistenceCoordinator::isImagePathReferenced(const std::string& path,
                                                           const std::optional<Uuid>& excluding) {
    return queue_.sync([&] { return isImagePathReferencedOnQueue(path, excluding); });
}

bool DatabasePersistenceCoordinator::isImagePathReferencedOnQueue(const std::string& path,
                                                                  const std::optional<Uuid>& excluding) {
    return onBackend([&](SQLiteDatabaseStore& store) { return store.isImagePathReferenced(path, excluding); },
                     [&] {
                         return readJSONDocument([&](const PersistentDatabase& document) {
                             const fs::path images = folders().images;
                             const std::string target =
                                 ManagedPaths::standardizedPath(ManagedPaths::resolveManagedPath(path, images));
                             return std::any_of(
                                 document.records.begin(), document.records.end(),
                                 [&](const PersistentClipboardRecord& record) {
                                     return (!excluding || record.id != *excluding) && record.imagePath &&
                                            ManagedPaths::standardizedPath(
                                                ManagedPaths::resolveManagedPath(*record.imagePath, images)) == target;
                                 });
                         });
                     });
}

DatabasePersistenceCoordinator::ManagedResourcePaths DatabasePersistenceCoordinator::referencedManagedResourcePaths() {
    return queue_.sync([&] {
        const ManagedPaths::ManagedFolders managed = folders();
        return onBackend(
            [&](SQLiteDatabaseStore& store) {
                ManagedResourcePaths paths;
                for (const std::string& stored : store.referencedImagePaths()) {
                    paths.images.insert(ManagedPaths::resolveManagedPath(stored, managed.images));
                }
                for (const std::string& stored : store.referencedQRCodePaths()) {
                    paths.qrCodes.insert(ManagedPaths::resolveManagedPath(stored, managed.qrCodes));
                }
                return paths;
            },
            [&] {
                return readJSONDocument([&](const PersistentDatabase& document) {
                    ManagedResourcePaths paths;
                    for (const PersistentClipboardRecord& record : document.records) {
                        if (record.imagePath) {
                            paths.images.insert(ManagedPaths::resolveManagedPath(*record.imagePath, managed.images));
                        }
                    }
                    for (const PersistentQRCodeRecord& code : document.qrCodes) {
                        paths.qrCodes.insert(ManagedPaths::resolveManagedPath(code.imagePath, managed.qrCodes));
                    }
                    return paths;
                });
            });
    });
}

} // namespace tavrilune
