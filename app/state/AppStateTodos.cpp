#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/AppStatePersistenceError.h"
#include "app/state/AppStateTexts.h"
#include "core/clipboard/ClipboardStore.h"
#include "core/qrcode/QRCodeError.h"
#include "core/qrcode/QRCodeFactory.h"
#include "core/qrcode/QRCodeFileStore.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

template <typename Item>
std::optional<std::size_t> indexOf(const std::vector<Item>& items, const Uuid& id) {
    const auto found = std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.id == id; });
    if (found == items.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - items.begin());
}

// Where an undone deletion goes back: its old place, or the nearest end of the list as
// it is now.
template <typename Item>
std::size_t restoreIndex(const std::vector<Item>& items, std::int64_t index) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(items.size())));
}

} // namespace

// ---- Guarded write steps

bool AppState::writeGuarded(std::string_view refused, std::string_view failedPrefix, std::string_view operation,
                            const std::function<void()>& write) {
    if (!persistenceWritesAllowed_) {
        setPersistenceMessage(std::string(refused));
        return false;
    }
    try {
        write();
        return true;
    } catch (...) {
        reportStoreFailure(failedPrefix, operation, std::current_exception());
        return false;
    }
}

bool AppState::persistTodo(const TodoItem& item) {
    return writeGuarded(AppStateTexts::todoRefused, AppStateTexts::todoFailedPrefix, "todo save",
                        [&] { databasePersistence_->saveTodo(item); });
}

bool AppState::persistTodoDeletion(const Uuid& id) {
    return writeGuarded(AppStateTexts::todoDeletionRefused, AppStateTexts::todoDeletionFailedPrefix, "todo deletion",
                        [&] { databasePersistence_->deleteTodo(id); });
}

bool AppState::persistQRCode(const QRCodeRecord& code) {
    return writeGuarded(AppStateTexts::qrCodeRefused, AppStateTexts::qrCodeFailedPrefix, "qr code save",
                        [&] { databasePersistence_->saveQRCode(code); });
}

bool AppState::persistQRCodeDeletion(const Uuid& id) {
    return writeGuarded(AppStateTexts::qrCodeDeletionRefused, AppStateTexts::qrCodeDeletionFailedPrefix,
                        "qr code deletion", [&] { databasePersistence_->deleteQRCode(id); });
}

// ---- Todos

bool AppState::addTodo(const TodoItem& item) {
    std::vector<TodoItem> kept = todos_;
    std::vector<TodoItem> next = todos_;
    next.insert(next.begin(), item);
    publish(todos_, std::move(next), &AppState::todosChanged);
    if (!persistTodo(item)) {
        publish(todos_, std::move(kept), &AppState::todosChanged);
        return false;
    }
    return true;
}

bool AppState::updateTodo(const Uuid& id, const std::string& title, const std::string& detail,
                          const std::string& categoryPath, const std::optional<std::string>& externalLinkString,
                          TodoPriority priority, std::optional<Date> dueDate) {
    const std::optional<std::size_t> index = indexOf(todos_, id);
    if (!index) {
        return false;
    }
    std::string trimmedTitle = Text::trimmed(title);
    if (trimmedTitle.empty()) {
        return false;
    }
    std::vector<TodoItem> kept = todos_;
    std::vector<TodoItem> next = todos_;
    TodoItem& item = next[*index];
    item.title = std::move(trimmedTitle);
    item.detail = Text::trimmed(detail);
    item.categoryPath = TodoFactory::normalizedCategoryPath(categoryPath);
    item.externalLinkString.reset();
    if (externalLinkString) {
        if (std::string link = Text::trimmed(*externalLinkString); !link.empty()) {
            item.externalLinkString = std::move(link);
        }
    }
    item.priority = priority;
    item.dueDate = dueDate;
    const TodoItem changed = item;
    publish(todos_, std::move(next), &AppState::todosChanged);
    if (!persistTodo(changed)) {
        publish(todos_, std::move(kept), &AppState::todosChanged);
        return false;
    }
    return true;
}

void AppState::toggleTodo(const TodoItem& item) {
    const std::optional<std::size_t> index = indexOf(todos_, item.id);
    if (!index) {
        return;
    }
    std::vector<TodoItem> kept = todos_;
    std::vector<TodoItem> next = todos_;
    next[*index].isCompleted = !next[*index].isCompleted;
    const TodoItem changed = next[*index];
    publish(todos_, std::move(next), &AppState::todosChanged);
    if (!persistTodo(changed)) {
        publish(todos_, std::move(kept), &AppState::todosChanged);
    }
}

bool AppState::deleteTodo(const TodoItem& item) {
    // Any earlier deletion is final from here on, whatever this one comes to.
    pendingTodoDeletion_.reset();
    const std::optional<std::size_t> index = indexOf(todos_, item.id);
    if (!index) {
        return false;
    }
    std::vector<TodoItem> kept = todos_;
    std::vector<TodoItem> next = todos_;
    const TodoItem removed = next[*index];
    next.erase(next.begin() + static_cast<std::ptrdiff_t>(*index));
    publish(todos_, std::move(next), &AppState::todosChanged);
    if (!persistTodoDeletion(removed.id)) {
        publish(todos_, std::move(kept), &AppState::todosChanged);
        return false;
    }
    const Uuid token = services_.uuidSource->next();
    pendingTodoDeletion_ = PendingTodoDeletion{removed, static_cast<std::int64_t>(*index), token};
    todoUndoTask_ = services_.scheduler->schedule(undoWindow, [this, token] { expireTodoDeletion(token); });
    return true;
}

bool AppState::undoLastTodoDeletion() {
    if (!pendingTodoDeletion_) {
        return false;
    }
    PendingTodoDeletion pending = std::move(*pendingTodoDeletion_);
    pendingTodoDeletion_.reset();
    std::vector<TodoItem> next = todos_;
    next.insert(next.begin() + static_cast<std::ptrdiff_t>(restoreIndex(next, pending.index)), pending.item);
    publish(todos_, std::move(next), &AppState::todosChanged);
    if (persistTodo(pending.item)) {
        return true;
    }
    // Put back with the same token, so the deletion's own timer still ends it on time.
    std::vector<TodoItem> without = todos_;
    std::erase_if(without, [&](const TodoItem& todo) { return todo.id == pending.item.id; });
    publish(todos_, std::move(without), &AppState::todosChanged);
    pendingTodoDeletion_ = std::move(pending);
    return false;
}

void AppState::expireTodoDeletion(const Uuid& token) {
    if (pendingTodoDeletion_ && pendingTodoDeletion_->token == token) {
        pendingTodoDeletion_.reset();
    }
}

std::vector<std::string> AppState::categoryPaths() const {
    std::set<std::string> paths;
    for (const TodoItem& todo : todos_) {
        paths.insert(todo.categoryPath);
    }
    return std::vector<std::string>(paths.begin(), paths.end());
}

// ---- QR codes

QRCodeRecord AppState::createQRCode(const ClipboardRecord& record, const std::string& content) {
    if (!QRCodeFactory::defaultContent(record)) {
        throw QRCodeError::emptyContent();
    }
    // Refused before the PNG is written: a code that cannot be stored leaves nothing
    // to clean up.
    if (!persistenceWritesAllowed_) {
        setPersistenceMessage(std::string(AppStateTexts::qrCodeRefused));
        throw AppStatePersistenceError::saveFailed();
    }
    QRCodeRecord code = QRCodeFileStore::create(content, record.id, qrCodesDirectory(), services_.uuidSource->next(),
                                                services_.clock->now(), *services_.fileSystem);
    std::vector<QRCodeRecord> kept = qrCodes_;
    std::vector<QRCodeRecord> next = qrCodes_;
    next.insert(next.begin(), code);
    publish(qrCodes_, std::move(next), &AppState::qrCodesChanged);
    if (!persistQRCode(code)) {
        publish(qrCodes_, std::move(kept), &AppState::qrCodesChanged);
        removeManagedFile(code.imagePath, qrCodesDirectory());
        throw AppStatePersistenceError::saveFailed();
    }
    return code;
}

bool AppState::deleteQRCode(const QRCodeRecord& code) {
    const std::optional<std::size_t> index = indexOf(qrCodes_, code.id);
    if (!index) {
        return false;
    }
    std::optional<PendingQRCodeDeletion> earlier = pendingQRCodeDeletion_;
    std::vector<QRCodeRecord> kept = qrCodes_;
    std::vector<QRCodeRecord> next = qrCodes_;
    next.erase(next.begin() + static_cast<std::ptrdiff_t>(*index));
    publish(qrCodes_, std::move(next), &AppState::qrCodesChanged);
    // Protected before storage forgets it, so that no sweep finds it unreferenced and
    // unprotected in between.
    undoProtectedQRCodes_->insert(code.imagePath);
    if (!persistQRCodeDeletion(code.id)) {
        undoProtectedQRCodes_->erase(code.imagePath);
        publish(qrCodes_, std::move(kept), &AppState::qrCodesChanged);
        return false;
    }
    if (earlier) {
        releaseQRCodeImage(earlier->item);
    }
    const Uuid token = services_.uuidSource->next();
    pendingQRCodeDeletion_ = PendingQRCodeDeletion{code, static_cast<std::int64_t>(*index), token};
    qrCodeUndoTask_ = services_.scheduler->schedule(undoWindow, [this, token] { expireQRCodeDeletion(token); });
    return true;
}

bool AppState::undoLastQRCodeDeletion() {
    if (!pendingQRCodeDeletion_) {
        return false;
    }
    PendingQRCodeDeletion pending = std::move(*pendingQRCodeDeletion_);
    pendingQRCodeDeletion_.reset();
    std::vector<QRCodeRecord> next = qrCodes_;
    next.insert(next.begin() + static_cast<std::ptrdiff_t>(restoreIndex(next, pending.index)), pending.item);
    publish(qrCodes_, std::move(next), &AppState::qrCodesChanged);
    if (persistQRCode(pending.item)) {
        // Storage names the file again; only now may the protection go.
        undoProtectedQRCodes_->erase(pending.item.imagePath);
        return true;
    }
    std::vector<QRCodeRecord> without = qrCodes_;
    std::erase_if(without, [&](const QRCodeRecord& shown) { return shown.id == pending.item.id; });
    publish(qrCodes_, std::move(without), &AppState::qrCodesChanged);
    pendingQRCodeDeletion_ = std::move(pending);
    return false;
}

void AppState::expireQRCodeDeletion(const Uuid& token) {
    if (!pendingQRCodeDeletion_ || pendingQRCodeDeletion_->token != token) {
        return;
    }
    const QRCodeRecord code = pendingQRCodeDeletion_->item;
    pendingQRCodeDeletion_.reset();
    releaseQRCodeImage(code);
}

void AppState::releaseQRCodeImage(const QRCodeRecord& code) {
    undoProtectedQRCodes_->erase(code.imagePath);
    removeManagedFile(code.imagePath, qrCodesDirectory());
}

} // namespace tavrilune
