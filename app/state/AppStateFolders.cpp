#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/AppStateTexts.h"
#include "app/state/PersistenceAwait.h"
#include "core/support/Text.h"

namespace tavrilune {

std::optional<ClipboardGroup> AppState::group(const Uuid& id) const {
    for (const ClipboardGroupSummary& summary : groups_) {
        if (summary.group.id == id) {
            return summary.group;
        }
    }
    return std::nullopt;
}

std::vector<std::int64_t> AppState::groupColorIndexes(const Uuid& recordID) const {
    std::vector<std::int64_t> colors;
    const auto found = groupMembership_.find(recordID);
    if (found == groupMembership_.end()) {
        return colors;
    }
    for (const Uuid& groupID : found->second) {
        if (const std::optional<ClipboardGroup> folder = group(groupID)) {
            colors.push_back(folder->colorIndex);
        }
    }
    return colors;
}

std::vector<ClipboardGroup> AppState::recentGroups(std::int64_t limit) const {
    std::vector<ClipboardGroup> recent;
    const auto count = static_cast<std::size_t>(std::clamp<std::int64_t>(limit, 0, std::ssize(groups_)));
    for (std::size_t index = 0; index < count; ++index) {
        recent.push_back(groups_[index].group);
    }
    return recent;
}

std::int64_t AppState::nextGroupColorIndex() const {
    std::vector<ClipboardGroup> folders;
    for (const ClipboardGroupSummary& summary : groups_) {
        folders.push_back(summary.group);
    }
    return ClipboardGroupPalette::nextColorIndex(folders);
}

QCoro::Task<std::optional<ClipboardGroup>> AppState::createGroup(std::string name, std::int64_t colorIndex,
                                                                 std::vector<Uuid> recordIDs, bool startCollecting) {
    QPointer<AppState> self(this);
    if (!persistenceWritesAllowed_) {
        setPersistenceMessage(std::string(AppStateTexts::groupRefused));
        co_return std::nullopt;
    }
    std::string trimmedName = Text::trimmed(name);
    if (trimmedName.empty()) {
        trimmedName = std::string(AppStateTexts::defaultGroupName);
    }
    const Date now = services_.clock->now();
    const ClipboardGroup folder(services_.uuidSource->next(), std::move(trimmedName), colorIndex, now, now);
    PersistenceResult<void> created = co_await awaitPersistence<void>([&](PersistenceCompletion<void> done) {
        databasePersistence_->createGroup(folder, recordIDs, std::move(done));
    });
    if (!self) {
        co_return created.succeeded() ? std::optional(folder) : std::nullopt;
    }
    if (!created.succeeded()) {
        reportStoreFailure(AppStateTexts::groupFailedPrefix, "folder save", created.error());
        co_return std::nullopt;
    }
    if (startCollecting) {
        publish(collectingGroupID_, std::optional(folder.id), &AppState::collectingGroupIDChanged);
    }
    raiseHistoryRevision();
    co_await refreshHistoryPage(std::nullopt);
    co_return folder;
}

QCoro::Task<bool> AppState::performGroupWrite(std::function<void(PersistenceCompletion<void>)> operation) {
    QPointer<AppState> self(this);
    if (!persistenceWritesAllowed_) {
        setPersistenceMessage(std::string(AppStateTexts::groupRefused));
        co_return false;
    }
    PersistenceResult<void> written =
        co_await awaitPersistence<void>([&](PersistenceCompletion<void> done) { operation(std::move(done)); });
    if (!self) {
        co_return written.succeeded();
    }
    if (!written.succeeded()) {
        reportStoreFailure(AppStateTexts::groupFailedPrefix, "folder save", written.error());
        // The panels may show a change that did not happen: they get the stored state.
        co_await refreshGroups();
        co_return false;
    }
    raiseHistoryRevision();
    co_await refreshHistoryPage(std::nullopt);
    co_return true;
}

// Each write's operation and task are named locals: a lambda that owns strings or lists,
// built as a temporary inside the co_await expression, is not moved correctly into the
// coroutine frame.
QCoro::Task<bool> AppState::updateGroup(Uuid id, std::optional<std::string> name,
                                        std::optional<std::int64_t> colorIndex) {
    std::shared_ptr<DatabasePersistenceCoordinator> coordinator = databasePersistence_;
    std::function<void(PersistenceCompletion<void>)> operation = [coordinator, id, name = std::move(name),
                                                                  colorIndex](PersistenceCompletion<void> done) {
        coordinator->updateGroup(id, name, colorIndex, std::move(done));
    };
    QCoro::Task<bool> write = performGroupWrite(std::move(operation));
    co_return co_await write;
}

void AppState::setCollectingGroupID(std::optional<Uuid> id) {
    publish(collectingGroupID_, std::move(id), &AppState::collectingGroupIDChanged);
}

QCoro::Task<bool> AppState::deleteGroup(Uuid id) {
    // Cleared even when the deletion is then refused: new captures stop joining at once.
    if (collectingGroupID_ == id) {
        publish(collectingGroupID_, std::optional<Uuid>(), &AppState::collectingGroupIDChanged);
    }
    std::shared_ptr<DatabasePersistenceCoordinator> coordinator = databasePersistence_;
    std::function<void(PersistenceCompletion<void>)> operation = [coordinator, id](PersistenceCompletion<void> done) {
        coordinator->deleteGroup(id, std::move(done));
    };
    QCoro::Task<bool> write = performGroupWrite(std::move(operation));
    co_return co_await write;
}

QCoro::Task<bool> AppState::setGroupMembership(std::vector<Uuid> recordIDs, Uuid groupID, bool isMember) {
    std::shared_ptr<DatabasePersistenceCoordinator> coordinator = databasePersistence_;
    std::function<void(PersistenceCompletion<void>)> operation = [coordinator, recordIDs = std::move(recordIDs),
                                                                  groupID, isMember](PersistenceCompletion<void> done) {
        coordinator->setGroupMembership(recordIDs, groupID, isMember, std::move(done));
    };
    QCoro::Task<bool> write = performGroupWrite(std::move(operation));
    co_return co_await write;
}

} // namespace tavrilune
