#include "app/panels/history/HistoryDeleteDialogModel.h"

#include <utility>

#include "app/panels/history/HistoryPanelViewModel.h"
#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "app/state/AppState.h"

namespace tavrilune {

HistoryDeleteDialogModel::CountMatching HistoryDeleteDialogModel::countingWith(
    DatabasePersistenceCoordinator& persistence) {
    return [&persistence](HistoryDeletion deletion, std::function<void(std::optional<std::int64_t>)> answer) {
        persistence.deletionCount(deletion, [answer = std::move(answer)](PersistenceResult<std::int64_t> result) {
            answer(result.succeeded() ? std::optional(std::move(result).value()) : std::nullopt);
        });
    };
}

HistoryDeleteConfirmation HistoryDeleteDialogModel::neutral() {
    return HistoryDeleteConfirmation(HistoryDeleteConfirmation::Scope::all(), "");
}

HistoryDeleteDialogModel::HistoryDeleteDialogModel(QObject* parent) : QObject(parent) {}

void HistoryDeleteDialogModel::configure(Hooks hooks) {
    hooks_ = std::move(hooks);
    countedDeletion_.reset();
    ++generation_;
    refresh();
}

void HistoryDeleteDialogModel::setPanelModel(HistoryPanelViewModel* model) {
    if (panelModel_ == model) {
        return;
    }
    if (panelModel_) {
        panelModel_->disconnect(this);
    }
    panelModel_ = model;
    Q_EMIT panelModelChanged();
    if (!model) {
        configure({});
        return;
    }
    connect(model, &HistoryPanelViewModel::deleteConfirmationChanged, this, &HistoryDeleteDialogModel::refresh);
    const QPointer<HistoryPanelViewModel> panel(model);
    configure(Hooks{[panel] { return panel ? panel->deleteConfirmation() : std::nullopt; },
                    [panel](HistoryDeleteConfirmation confirmation) {
                        if (panel) {
                            panel->setDeleteConfirmation(std::move(confirmation));
                        }
                    },
                    countingWith(model->appState().databasePersistence()),
                    [panel] {
                        if (panel) {
                            panel->setDeleteConfirmation(std::nullopt);
                        }
                    },
                    [panel](HistoryDeletion deletion) {
                        if (!panel) {
                            return;
                        }
                        panel->setDeleteConfirmation(std::nullopt);
                        panel->performDelete(deletion);
                    }});
}

HistoryDeleteConfirmation HistoryDeleteDialogModel::shown() const {
    std::optional<HistoryDeleteConfirmation> state = hooks_.state ? hooks_.state() : std::nullopt;
    return state ? std::move(*state) : neutral();
}

void HistoryDeleteDialogModel::refresh() {
    const std::optional<HistoryDeleteConfirmation> state = hooks_.state ? hooks_.state() : std::nullopt;
    if (state) {
        countIfNeeded(*state);
    } else {
        ++generation_;
        countedDeletion_.reset();
    }
    Q_EMIT changed();
}

void HistoryDeleteDialogModel::countIfNeeded(const HistoryDeleteConfirmation& confirmation) {
    const HistoryDeletion deletion = confirmation.deletion();
    if (countedDeletion_ == deletion || !hooks_.countMatching) {
        return;
    }
    countedDeletion_ = deletion;
    const std::uint64_t generation = ++generation_;
    const QPointer<HistoryDeleteDialogModel> self(this);
    hooks_.countMatching(deletion, [self, generation, deletion](std::optional<std::int64_t> count) {
        if (!self || generation != self->generation_ || !self->hooks_.state) {
            return;
        }
        std::optional<HistoryDeleteConfirmation> current = self->hooks_.state();
        if (!current || !self->hooks_.setState) {
            return;
        }
        current->setMatchingCount(count, deletion);
        self->hooks_.setState(std::move(*current));
        // A host that tells no change of its own still shows the count.
        self->refresh();
    });
}

QString HistoryDeleteDialogModel::title() const {
    const HistoryDeleteConfirmation confirmation = shown();
    using Case = HistoryDeleteConfirmation::Scope::Case;
    if (confirmation.deleteAll() || confirmation.scope().scopeCase() == Case::all) {
        return QStringLiteral("删除全部历史记录？");
    }
    if (confirmation.scope().scopeCase() == Case::favorites) {
        return QStringLiteral("删除全部收藏？");
    }
    return QStringLiteral("删除全部") + QString::fromStdString(confirmation.scopeTitle()) + QStringLiteral("记录？");
}

QString HistoryDeleteDialogModel::detail() const {
    const std::optional<std::int64_t> count = shown().matchingCount();
    if (!count) {
        return QStringLiteral("正在统计记录数量…");
    }
    if (*count == 0) {
        return QStringLiteral("没有可删除的记录。");
    }
    return QStringLiteral("将删除 %1 条记录，删除后无法恢复。").arg(*count);
}

void HistoryDeleteDialogModel::edit(const std::function<void(HistoryDeleteConfirmation&)>& change) {
    std::optional<HistoryDeleteConfirmation> current = hooks_.state ? hooks_.state() : std::nullopt;
    if (!current || !hooks_.setState) {
        return;
    }
    change(*current);
    hooks_.setState(std::move(*current));
    refresh();
}

void HistoryDeleteDialogModel::toggleDeleteAll() {
    edit([](HistoryDeleteConfirmation& confirmation) { confirmation.setDeleteAll(!confirmation.deleteAll()); });
}

void HistoryDeleteDialogModel::toggleIncludeFavorites() {
    edit([](HistoryDeleteConfirmation& confirmation) {
        confirmation.setIncludeFavorites(!confirmation.includeFavorites());
    });
}

void HistoryDeleteDialogModel::cancel() {
    if (hooks_.state && hooks_.state() && hooks_.onCancel) {
        hooks_.onCancel();
    }
}

void HistoryDeleteDialogModel::confirm() {
    const std::optional<HistoryDeleteConfirmation> current = hooks_.state ? hooks_.state() : std::nullopt;
    if (!current || !current->canConfirm() || !hooks_.onConfirm) {
        return;
    }
    hooks_.onConfirm(current->deletion());
}

} // namespace tavrilune
