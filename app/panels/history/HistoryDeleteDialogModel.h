#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/history/HistoryDeletion.h"

namespace tavrilune {

class DatabasePersistenceCoordinator;
class HistoryPanelViewModel;

// What the bulk-delete dialog shows of its host's confirmation (title, count, options,
// the focused button) and what its clicks do to it. It counts each distinct deletion
// once through the host's counting function; an answer for an older deletion, or one
// that arrives after the dialog closed, is dropped. While the host's confirmation is
// gone (the dialog fading out) it shows the neutral one. Main thread only.
class HistoryDeleteDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A history panel's model as the host: its confirmation, its store's count, its
    // deletion.
    Q_PROPERTY(
        tavrilune::HistoryPanelViewModel* panelModel READ panelModel WRITE setPanelModel NOTIFY panelModelChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(QString detail READ detail NOTIFY changed FINAL)
    Q_PROPERTY(bool showsDeleteAllOption READ showsDeleteAllOption NOTIFY changed FINAL)
    Q_PROPERTY(bool showsIncludeFavoritesOption READ showsIncludeFavoritesOption NOTIFY changed FINAL)
    Q_PROPERTY(bool deleteAll READ deleteAll NOTIFY changed FINAL)
    Q_PROPERTY(bool includeFavorites READ includeFavorites NOTIFY changed FINAL)
    Q_PROPERTY(bool focusesConfirm READ focusesConfirm NOTIFY changed FINAL)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed FINAL)

public:
    // Calls `answer` once, on the main thread, with the number of records `deletion`
    // would remove, or none when counting failed.
    using CountMatching =
        std::function<void(HistoryDeletion deletion, std::function<void(std::optional<std::int64_t>)> answer)>;

    struct Hooks {
        // The host's confirmation; none once the dialog is closed.
        std::function<std::optional<HistoryDeleteConfirmation>()> state;
        std::function<void(HistoryDeleteConfirmation)> setState;
        CountMatching countMatching;
        std::function<void()> onCancel;
        std::function<void(HistoryDeletion)> onConfirm;
    };

    // Counting through the storage coordinator; a failed count answers none.
    static CountMatching countingWith(DatabasePersistenceCoordinator& persistence);
    // What a closing dialog shows: the whole history, options off, focus on cancel.
    static HistoryDeleteConfirmation neutral();

    explicit HistoryDeleteDialogModel(QObject* parent = nullptr);

    // Starts showing the host's confirmation.
    void configure(Hooks hooks);
    // The host's confirmation changed: shown anew, and counted when it selects another
    // deletion.
    void refresh();

    HistoryPanelViewModel* panelModel() const { return panelModel_; }
    void setPanelModel(HistoryPanelViewModel* model);

    QString title() const;
    QString detail() const;
    bool showsDeleteAllOption() const {
        return shown().scope().scopeCase() != HistoryDeleteConfirmation::Scope::Case::all;
    }
    bool showsIncludeFavoritesOption() const {
        return shown().scope().scopeCase() != HistoryDeleteConfirmation::Scope::Case::favorites;
    }
    bool deleteAll() const { return shown().deleteAll(); }
    bool includeFavorites() const { return shown().includeFavorites(); }
    bool focusesConfirm() const { return shown().focusedChoice() == HistoryDeleteConfirmation::Choice::confirm; }
    bool canConfirm() const { return shown().canConfirm(); }

    Q_INVOKABLE void toggleDeleteAll();
    Q_INVOKABLE void toggleIncludeFavorites();
    Q_INVOKABLE void cancel();
    // Runs the deletion, unless the count says it removes nothing.
    Q_INVOKABLE void confirm();

Q_SIGNALS:
    void panelModelChanged();
    void changed();

private:
    HistoryDeleteConfirmation shown() const;
    void edit(const std::function<void(HistoryDeleteConfirmation&)>& change);
    void countIfNeeded(const HistoryDeleteConfirmation& confirmation);

    Hooks hooks_;
    QPointer<HistoryPanelViewModel> panelModel_;
    // The deletion the running or last count is for.
    std::optional<HistoryDeletion> countedDeletion_;
    // Raised by every count and by the dialog closing, so that only the newest count of
    // an open dialog lands.
    std::uint64_t generation_ = 0;
};

} // namespace tavrilune
