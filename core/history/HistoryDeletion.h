#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/model/ClipboardRecord.h"
#include "core/model/HistoryQuery.h"

namespace tavrilune {

// Which records a bulk deletion removes. Both stores select exactly the records for which
// `matches` holds, so that the count a dialog shows is the number removed.
struct HistoryDeletion {
    HistoryQuery::Kind kind = HistoryQuery::Kind::all;
    // Only favourites; wins over `includingFavorites`.
    bool favoritesOnly = false;
    // Favourites go too. Without either flag a deletion never removes a favourite.
    bool includingFavorites = false;

    static HistoryDeletion all(bool includingFavorites) {
        return HistoryDeletion{HistoryQuery::Kind::all, false, includingFavorites};
    }

    bool matches(const ClipboardRecord& record) const;

    friend bool operator==(const HistoryDeletion&, const HistoryDeletion&) = default;
};

// The state of the dialog that confirms a bulk deletion: the scope asked for, the two
// options that widen it, the focused button and the last record count. The owner keeps
// it while the dialog is open and stores it back after every change.
class HistoryDeleteConfirmation {
public:
    // What the user asked to clear.
    class Scope {
    public:
        enum class Case { kind, all, favorites };

        static Scope kind(HistoryQuery::Kind kind) { return Scope(Case::kind, kind); }
        static Scope all() { return Scope(Case::all, HistoryQuery::Kind::all); }
        static Scope favorites() { return Scope(Case::favorites, HistoryQuery::Kind::all); }

        Case scopeCase() const { return case_; }
        // The records' kind of a `kind` scope; absent for the other two.
        std::optional<HistoryQuery::Kind> queryKind() const {
            return case_ == Case::kind ? std::optional(kind_) : std::nullopt;
        }

        // The factories leave the kind at `all` outside the `kind` case, so comparing
        // both members is comparing case and payload.
        friend bool operator==(const Scope&, const Scope&) = default;

    private:
        Scope(Case scopeCase, HistoryQuery::Kind kind) : case_(scopeCase), kind_(kind) {}

        Case case_;
        HistoryQuery::Kind kind_;
    };

    // The button that holds keyboard focus.
    enum class Choice { cancel, confirm };

    // Options off, focus on cancel, no count yet.
    HistoryDeleteConfirmation(Scope scope, std::string scopeTitle);

    const Scope& scope() const { return scope_; }
    // The caller's name of the scope's records, used inside the dialog title.
    const std::string& scopeTitle() const { return scopeTitle_; }
    bool deleteAll() const { return deleteAll_; }
    bool includeFavorites() const { return includeFavorites_; }
    Choice focusedChoice() const { return focusedChoice_; }

    bool showsDeleteAllOption() const;
    bool includeFavoritesLocked() const;
    bool effectiveIncludeFavorites() const;
    bool deletesAllHistory() const;
    // The deletion the scope and options select now.
    HistoryDeletion deletion() const;
    // The last count, while it belongs to the current deletion; absent while counting,
    // after a failed count, or when the options moved to another deletion.
    std::optional<std::int64_t> matchingCount() const;
    // False only when the current deletion is known to remove nothing.
    bool canConfirm() const;

    // Keeps the count (absent: counting failed) of the deletion it was made for. A count
    // of 0 for the current deletion moves focus off the confirm button.
    void setMatchingCount(std::optional<std::int64_t> count, const HistoryDeletion& countedDeletion);
    // Ignored for the whole-history scope.
    void setDeleteAll(bool value);
    // Ignored for the favourites scope, which always includes them.
    void setIncludeFavorites(bool value);
    // Focus never rests on a confirm button that is disabled.
    void moveFocus(bool toConfirm);
    void toggleFocus();

    friend bool operator==(const HistoryDeleteConfirmation&, const HistoryDeleteConfirmation&) = default;

private:
    void cancelFocusIfNothingToDelete();

    Scope scope_;
    std::string scopeTitle_;
    bool deleteAll_ = false;
    bool includeFavorites_ = false;
    Choice focusedChoice_ = Choice::cancel;
    std::optional<HistoryDeletion> countedDeletion_;
    std::optional<std::int64_t> countedValue_;
};

} // namespace tavrilune

template <>
struct std::hash<tavrilune::HistoryDeletion> {
    std::size_t operator()(const tavrilune::HistoryDeletion& deletion) const noexcept;
};
