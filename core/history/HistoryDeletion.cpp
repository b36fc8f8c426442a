#include "core/history/HistoryDeletion.h"

#include <functional>
#include <string_view>
#include <utility>

namespace tavrilune {

bool HistoryDeletion::matches(const ClipboardRecord& record) const {
    if (!selects(kind, record.kind)) {
        return false;
    }
    if (favoritesOnly) {
        return record.isFavorite();
    }
    if (includingFavorites) {
        return true;
    }
    return !record.isFavorite();
}

HistoryDeleteConfirmation::HistoryDeleteConfirmation(Scope scope, std::string scopeTitle)
    : scope_(scope), scopeTitle_(std::move(scopeTitle)) {}

bool HistoryDeleteConfirmation::showsDeleteAllOption() const { return scope_.scopeCase() != Scope::Case::all; }

bool HistoryDeleteConfirmation::includeFavoritesLocked() const { return scope_.scopeCase() == Scope::Case::favorites; }

bool HistoryDeleteConfirmation::effectiveIncludeFavorites() const {
    return scope_.scopeCase() == Scope::Case::favorites || includeFavorites_;
}

bool HistoryDeleteConfirmation::deletesAllHistory() const {
    return deleteAll_ || scope_.scopeCase() == Scope::Case::all;
}

HistoryDeletion HistoryDeleteConfirmation::deletion() const {
    if (deletesAllHistory()) {
        return HistoryDeletion::all(effectiveIncludeFavorites());
    }
    if (scope_.scopeCase() == Scope::Case::favorites) {
        return HistoryDeletion{HistoryQuery::Kind::all, true, true};
    }
    return HistoryDeletion{*scope_.queryKind(), false, includeFavorites_};
}

std::optional<std::int64_t> HistoryDeleteConfirmation::matchingCount() const {
    if (countedDeletion_ && *countedDeletion_ == deletion()) {
        return countedValue_;
    }
    return std::nullopt;
}

bool HistoryDeleteConfirmation::canConfirm() const { return matchingCount() != 0; }

void HistoryDeleteConfirmation::setMatchingCount(std::optional<std::int64_t> count,
                                                 const HistoryDeletion& countedDeletion) {
    countedDeletion_ = countedDeletion;
    countedValue_ = count;
    cancelFocusIfNothingToDelete();
}

void HistoryDeleteConfirmation::setDeleteAll(bool value) {
    if (scope_.scopeCase() == Scope::Case::all) {
        return;
    }
    deleteAll_ = value;
    cancelFocusIfNothingToDelete();
}

void HistoryDeleteConfirmation::setIncludeFavorites(bool value) {
    if (scope_.scopeCase() == Scope::Case::favorites) {
        return;
    }
    includeFavorites_ = value;
    cancelFocusIfNothingToDelete();
}

void HistoryDeleteConfirmation::moveFocus(bool toConfirm) {
    focusedChoice_ = toConfirm && canConfirm() ? Choice::confirm : Choice::cancel;
}

void HistoryDeleteConfirmation::toggleFocus() { moveFocus(focusedChoice_ == Choice::cancel); }

void HistoryDeleteConfirmation::cancelFocusIfNothingToDelete() {
    if (matchingCount() == 0) {
        focusedChoice_ = Choice::cancel;
    }
}

} // namespace tavrilune

std::size_t std::hash<tavrilune::HistoryDeletion>::operator()(
    const tavrilune::HistoryDeletion& deletion) const noexcept {
    // Kind name, then the two flags, each folded into the running value.
    std::size_t seed = std::hash<std::string_view>{}(tavrilune::rawValue(deletion.kind));
    const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(deletion.favoritesOnly ? 1 : 0);
    mix(deletion.includingFavorites ? 1 : 0);
    return seed;
}
