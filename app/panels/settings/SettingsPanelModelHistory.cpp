#include "app/platform/QtStrings.h"
#include <algorithm>

#include <QPointer>
#include <fmt/format.h>

#include "app/panels/settings/HistoryBudgetDraft.h"
#include "app/panels/settings/SettingsPanelModel.h"
#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/platform/ClearHistoryPrompter.h"
#include "app/state/AppState.h"
#include "app/state/PersistenceAwait.h"
#include "core/clipboard/ClipboardRecordFactory.h"
#include "core/history/HistoryDeletion.h"

namespace tavrilune {

namespace {

constexpr const char* kRiskMessage = "当前预算高于默认值 4 倍，请确认磁盘和内存空间充足。";
constexpr const char* kPreviewFailedPrefix = "预算校验失败：";
constexpr const char* kHistoryMovedMessage = "历史数据已变化，请重新预估后再应用。";

std::string byteCount(std::int64_t bytes) { return ClipboardRecordFactory::fileStyleByteCount(bytes); }

} // namespace

// MARK: The budget texts

QString SettingsPanelModel::groupingSeparator() const {
    const QString separator = dependencies_.locale.groupSeparator();
    return separator.isEmpty() ? QStringLiteral(",") : separator;
}

void SettingsPanelModel::loadHistoryDraftFields() {
    const HistoryBudgetTexts texts = HistoryBudgetDraft::texts(historyDraft_);
    setHistoryCountText(qString(texts.count));
    setHistoryTextItemText(qString(texts.textItem));
    setHistoryTotalText(qString(texts.total));
    setHistoryImageText(qString(texts.image));
    setHistoryPixelsText(qString(texts.pixels));
    setHistoryDiskText(qString(texts.disk));
    setHistoryRetentionText(qString(texts.retention));
}

void SettingsPanelModel::setHistoryRetentionForever(bool forever) {
    if (forever) {
        setHistoryRetentionText(QStringLiteral("0"));
    } else if (historyRetentionText_ == QStringLiteral("0")) {
        setHistoryRetentionText(QStringLiteral("30"));
    }
}

void SettingsPanelModel::restoreDefaultHistoryDraft() {
    setHistoryDraft(ClipboardHistoryLimits::defaults());
    loadHistoryDraftFields();
    setHistoryDraftError(std::nullopt);
    setHistoryRiskMessage(std::nullopt);
}

QString SettingsPanelModel::historyUsageSummary() const {
    const HistoryUsage& usage = appState_.historyUsage();
    return qString(fmt::format("{} 条，文本 {}，图片 {}", usage.recordCount, byteCount(usage.textBytes),
                               byteCount(usage.imageBytes)));
}

QString SettingsPanelModel::historyCleanupMessage() const {
    if (!pendingHistoryPreview_) {
        return {};
    }
    return qString(fmt::format("预计删除 {} 条记录，释放文本 {}、图片 {}。", pendingHistoryPreview_->recordCount,
                               byteCount(pendingHistoryPreview_->textBytes),
                               byteCount(pendingHistoryPreview_->imageBytes)));
}

// MARK: Applying a budget

void SettingsPanelModel::applyHistoryDraft() { (void)previewAndApplyHistoryDraft(); }

QCoro::Task<> SettingsPanelModel::previewAndApplyHistoryDraft() {
    const QPointer<SettingsPanelModel> self(this);
    const HistoryBudgetTexts texts{historyCountText_.toStdString(),    historyTextItemText_.toStdString(),
                                   historyTotalText_.toStdString(),    historyImageText_.toStdString(),
                                   historyPixelsText_.toStdString(),   historyDiskText_.toStdString(),
                                   historyRetentionText_.toStdString()};
    ClipboardHistoryLimits limits;
    try {
        limits = HistoryBudgetDraft::limits(texts, groupingSeparator().toStdString());
    } catch (const BudgetInputError& error) {
        setHistoryDraftError(error.description());
        co_return;
    } catch (const ClipboardHistoryLimitsError& error) {
        setHistoryDraftError(error.description());
        co_return;
    }
    setHistoryDraftError(std::nullopt);
    setHistoryRiskMessage(limits.exceedsDefaultRiskThreshold() ? std::optional<std::string>(kRiskMessage)
                                                               : std::nullopt);

    DatabasePersistenceCoordinator& coordinator = appState_.databasePersistence();
    PersistenceResult<HistoryCleanupPreview> preview =
        co_await awaitPersistence<HistoryCleanupPreview>([&](PersistenceCompletion<HistoryCleanupPreview> done) {
            coordinator.previewCleanup(limits, std::move(done));
        });
    if (!self) {
        co_return;
    }
    if (!preview.succeeded()) {
        setHistoryDraftError(kPreviewFailedPrefix + describeFailure(preview.error()));
        co_return;
    }
    if (preview.value().recordCount > 0) {
        setPendingHistoryLimits(limits);
        setPendingHistoryPreview(preview.value());
        setShowHistoryCleanupConfirmation(true);
        co_return;
    }

    const bool applied = co_await appState_.applyHistoryLimits(limits, std::nullopt);
    if (!self) {
        co_return;
    }
    if (!applied) {
        showRefusedHistoryApply();
        co_return;
    }
    // The texts keep what the user typed.
    setHistoryDraft(limits);
}

void SettingsPanelModel::showRefusedHistoryApply() {
    setHistoryDraftError(appState_.persistenceMessage().value_or(kHistoryMovedMessage));
}

void SettingsPanelModel::cancelHistoryCleanup() {
    setShowHistoryCleanupConfirmation(false);
    setPendingHistoryLimits(std::nullopt);
    setPendingHistoryPreview(std::nullopt);
}

void SettingsPanelModel::confirmHistoryCleanup() {
    setShowHistoryCleanupConfirmation(false);
    if (!pendingHistoryLimits_) {
        return;
    }
    std::optional<std::int64_t> revision;
    if (pendingHistoryPreview_) {
        revision = pendingHistoryPreview_->revision;
    }
    (void)applyConfirmedHistoryLimits(*pendingHistoryLimits_, revision);
}

QCoro::Task<> SettingsPanelModel::applyConfirmedHistoryLimits(ClipboardHistoryLimits limits,
                                                              std::optional<std::int64_t> revision) {
    const QPointer<SettingsPanelModel> self(this);
    const bool applied = co_await appState_.applyHistoryLimits(limits, revision);
    if (!self) {
        co_return;
    }
    if (applied) {
        setHistoryDraft(limits);
        loadHistoryDraftFields();
        setHistoryDraftError(std::nullopt);
    } else {
        showRefusedHistoryApply();
    }
    setPendingHistoryLimits(std::nullopt);
    setPendingHistoryPreview(std::nullopt);
}

// MARK: Clearing the history

void SettingsPanelModel::confirmClearHistory() {
    // One question at a time: a second press while one is being prepared or answered
    // does nothing.
    if (isClearingHistory_ || isAskingToClearHistory_ || !dependencies_.clearHistoryPrompter) {
        return;
    }
    (void)askToClearHistory();
}

QCoro::Task<> SettingsPanelModel::askToClearHistory() {
    const QPointer<SettingsPanelModel> self(this);
    isAskingToClearHistory_ = true;
    const std::int64_t total = appState_.historyUsage().recordCount;
    DatabasePersistenceCoordinator& coordinator = appState_.databasePersistence();
    PersistenceResult<std::int64_t> deletable =
        co_await awaitPersistence<std::int64_t>([&](PersistenceCompletion<std::int64_t> done) {
            coordinator.deletionCount(HistoryDeletion::all(false), std::move(done));
        });
    if (!self) {
        co_return;
    }
    // A failed count keeps nothing back: the favourites kept are then 0.
    const std::int64_t favoritesKept = deletable.succeeded() ? std::max<std::int64_t>(0, total - deletable.value()) : 0;
    const std::size_t folders = appState_.groups().size();

    ClearHistoryQuestion question;
    question.messageText = "清空剪贴板历史？";
    question.informativeText = fmt::format(
        "当前共 {} 条记录，其中收藏 {} 条默认保留。将删除历史记录和对应的图片，此操作无法撤销；待办和二维码不受影响。",
        total, favoritesKept);
    question.checkboxTitle = folders > 0 ? fmt::format("同时删除收藏和 {} 个收藏夹", folders) : "同时删除收藏项";
    question.checkboxEnabled = folders > 0 || favoritesKept > 0;
    question.confirmTitle = "清空";
    question.cancelTitle = "取消";
    question.parent = dialogParent_;
    clearHistoryQuestion_ =
        dependencies_.clearHistoryPrompter->ask(std::move(question), [self](std::optional<bool> alsoFavorites) {
            if (!self) {
                return;
            }
            self->isAskingToClearHistory_ = false;
            if (alsoFavorites) {
                (void)self->clearHistory(*alsoFavorites);
            }
        });
}

QCoro::Task<> SettingsPanelModel::clearHistory(bool includingFavorites) {
    const QPointer<SettingsPanelModel> self(this);
    setIsClearingHistory(true);
    const std::optional<std::int64_t> deleted =
        co_await appState_.deleteHistory(HistoryDeletion::all(includingFavorites));
    if (!self) {
        co_return;
    }
    if (!deleted) {
        setClearHistoryMessage(appState_.persistenceMessage().value_or("清空失败。"));
        setClearHistorySucceeded(false);
    } else if (*deleted < 1) {
        setClearHistoryMessage("没有可清空的记录。");
        setClearHistorySucceeded(true);
    } else {
        setClearHistoryMessage(fmt::format("已清空 {} 条记录。", *deleted));
        setClearHistorySucceeded(true);
    }
    setIsClearingHistory(false);
}

} // namespace tavrilune
