#include <algorithm>
#include <utility>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/history/HistoryDeleteKeys.h"
#include "app/panels/history/HistoryPanelViewModel.h"
#include "app/panels/history/RecordLink.h"
#include "app/state/AppState.h"
#include "core/clipboard/ClipboardStore.h"
#include "core/qrcode/QRCodeError.h"
#include "core/qrcode/QRCodeFactory.h"
#include "core/qrcode/QRCodeFileStore.h"
#include "core/qrcode/module/QRCodeModule.h"
#include "core/support/ProgramModule.h"
#include "core/support/Text.h"
#include "core/theme/OptionalDueDate.h"

namespace tavrilune {

namespace {

struct DeleteScope {
    HistoryDeleteConfirmation::Scope scope;
    const char* title;
};

std::optional<DeleteScope> deleteScope(HistoryFilter filter) {
    using Scope = HistoryDeleteConfirmation::Scope;
    switch (filter) {
    case HistoryFilter::all: return DeleteScope{Scope::all(), "全部"};
    case HistoryFilter::favorites: return DeleteScope{Scope::favorites(), "收藏"};
    case HistoryFilter::text: return DeleteScope{Scope::kind(HistoryQuery::Kind::text), "文本"};
    case HistoryFilter::link: return DeleteScope{Scope::kind(HistoryQuery::Kind::link), "链接"};
    case HistoryFilter::image: return DeleteScope{Scope::kind(HistoryQuery::Kind::image), "图片"};
    default: return std::nullopt;
    }
}

} // namespace

// ---- Form values

void HistoryPanelViewModel::setInspectorMode(std::optional<HistoryInspectorMode> mode) {
    if (inspectorMode_ == mode) {
        return;
    }
    inspectorMode_ = mode;
    Q_EMIT inspectorModeChanged();
}

void HistoryPanelViewModel::setCategoryPath(std::string path) {
    categoryPath_ = std::move(path);
    Q_EMIT todoFormChanged();
}

void HistoryPanelViewModel::setPriority(TodoPriority priority) {
    priority_ = priority;
    Q_EMIT todoFormChanged();
}

void HistoryPanelViewModel::setDueDate(std::optional<Date> date) {
    dueDate_ = date;
    Q_EMIT todoFormChanged();
}

void HistoryPanelViewModel::setTodoTitle(std::string title) {
    todoTitle_ = std::move(title);
    Q_EMIT todoFormChanged();
}

void HistoryPanelViewModel::setQRContent(std::string content) {
    qrContent_ = std::move(content);
    Q_EMIT qrContentChanged();
}

void HistoryPanelViewModel::setQRErrorMessage(std::optional<std::string> message) {
    if (qrErrorMessage_ == message) {
        return;
    }
    qrErrorMessage_ = std::move(message);
    Q_EMIT qrErrorMessageChanged();
}

QString HistoryPanelViewModel::qrErrorMessageQ() const {
    return qrErrorMessage_ ? QString::fromStdString(*qrErrorMessage_) : QString();
}

void HistoryPanelViewModel::setFeedback(std::optional<HistoryFeedback> feedback) {
    if (feedback_ == feedback) {
        return;
    }
    feedback_ = std::move(feedback);
    Q_EMIT feedbackChanged();
    refreshBanner();
}

QString HistoryPanelViewModel::feedbackMessage() const {
    return feedback_ ? QString::fromStdString(feedback_->message()) : QString();
}

void HistoryPanelViewModel::setDeleteConfirmation(std::optional<HistoryDeleteConfirmation> confirmation) {
    if (deleteConfirmation_ == confirmation) {
        return;
    }
    deleteConfirmation_ = std::move(confirmation);
    Q_EMIT deleteConfirmationChanged();
}

// ---- Activation and favourites

void HistoryPanelViewModel::activate(const HistoryPanelItem& item) {
    if (isMultiSelecting_) {
        return;
    }
    if (item.asMember()) {
        folderGrid_->close();
    }
    if (const ClipboardGroupSummary* summary = item.asGroup()) {
        openFolder(summary->group.id);
        return;
    }
    const std::optional<ClipboardRecord> record = item.pasteRecord();
    if (!record) {
        return;
    }
    // The list on screen stays as it is while the panel goes away.
    isDismissingAfterPaste_ = true;
    const auto& paste = item.isHistoryRecord() ? callbacks_.onPaste : callbacks_.onPasteDerived;
    if (paste) {
        paste(*record);
    }
}

void HistoryPanelViewModel::openFolder(const Uuid& folderID, std::optional<HistoryPanelItemID> anchor) {
    const HistoryPanelItemID target = anchor.value_or(HistoryPanelItemID::group(folderID));
    setSelectedItemID(target);
    folderGrid_->open(folderID, target);
}

void HistoryPanelViewModel::toggleFolder(const Uuid& folderID) {
    if (folderGrid_->openFolderID() == folderID) {
        folderGrid_->close();
        return;
    }
    openFolder(folderID);
}

void HistoryPanelViewModel::toggleFavorite(const ClipboardRecord& record) {
    (void)runToggleFavorite(QPointer<HistoryPanelViewModel>(this), record);
}

QCoro::Task<> HistoryPanelViewModel::runToggleFavorite(QPointer<HistoryPanelViewModel> self, ClipboardRecord record) {
    if (!self) {
        co_return;
    }
    const bool stored = co_await self->appState_.toggleFavorite(std::move(record));
    if (self && !stored) {
        self->showFeedback(HistoryFeedback::of(HistoryFeedback::Case::persistenceFailed));
    }
}

// ---- Inspector forms

void HistoryPanelViewModel::openInspector(HistoryInspectorMode mode) {
    if (!selectedRecord()) {
        return;
    }
    setInspectorMode(mode);
    resetInspectorForms();
}

void HistoryPanelViewModel::openInspectorNamed(const QString& mode) {
    if (mode == QLatin1String("todo")) {
        openInspector(HistoryInspectorMode::todo());
    } else if (mode == QLatin1String("qrCode")) {
        openInspector(HistoryInspectorMode::qrCode());
    }
}

void HistoryPanelViewModel::resetInspectorForms() {
    const std::optional<ClipboardRecord> record = selectedRecord();
    todoTitle_ = record ? record->preview : std::string();
    qrContent_ = record ? QRCodeFactory::defaultContent(*record).value_or("") : std::string();
    setQRErrorMessage(std::nullopt);
    dueDate_.reset();
    priority_ = TodoPriority::normal;
    Q_EMIT todoFormChanged();
    Q_EMIT qrContentChanged();
}

bool HistoryPanelViewModel::canCreateTodo() const { return selectedRecord() && !Text::trimmed(todoTitle_).empty(); }

void HistoryPanelViewModel::createTodoFromSelection() {
    const std::optional<ClipboardRecord> record = selectedRecord();
    if (!record) {
        return;
    }
    const TodoItem todo = TodoFactory::todo(*record, todoTitle_, categoryPath_, recordLink(*record), dueDate_,
                                            priority_, services_.clock->now());
    // The store takes its list back itself when the write fails.
    showFeedback(HistoryFeedback::of(appState_.addTodo(todo) ? HistoryFeedback::Case::todoCreated
                                                             : HistoryFeedback::Case::persistenceFailed));
}

bool HistoryPanelViewModel::canGenerateQRCode() const {
    const std::optional<ClipboardRecord> record = selectedRecord();
    return record && QRCodeFactory::defaultContent(*record) && !Text::trimmed(qrContent_).empty();
}

void HistoryPanelViewModel::generateQRCodeFromSelection() {
    const std::optional<ClipboardRecord> record = selectedRecord();
    if (!record) {
        return;
    }
    std::optional<QRCodeRecord> code;
    try {
        code = appState_.createQRCode(*record, qrContent_);
    } catch (const QRCodeError& error) {
        if (error.errorCase() == QRCodeError::Case::moduleMissing &&
            firstReportOfMissingModule(qrcode_module::fileName)) {
            DiagnosticLogger::log(DiagnosticLogLevel::error, DiagnosticLogCategory::panel, error.what());
        }
        setQRErrorMessage(std::string(error.errorCase() == QRCodeError::Case::emptyContent    ? qrEmptyContentMessage
                                      : error.errorCase() == QRCodeError::Case::moduleMissing ? qrModuleMissingMessage
                                                                                              : qrFailedMessage));
        return;
    } catch (...) {
        setQRErrorMessage(std::string(qrFailedMessage));
        return;
    }
    setQRErrorMessage(std::nullopt);
    copyQRCodePicture(*code);
}

// A code that was made but could not be copied still counts as made.
void HistoryPanelViewModel::copyQRCodePicture(const QRCodeRecord& code) {
    showFeedback(HistoryFeedback::of(copyPNGFile(code.imagePath).value_or(false)
                                         ? HistoryFeedback::Case::qrCodeCreatedAndCopied
                                         : HistoryFeedback::Case::qrCodeCreated));
}

std::optional<bool> HistoryPanelViewModel::copyPNGFile(const std::string& path) {
    const std::optional<std::string> png = QRCodeFileStore::readImage(path, *services_.fileSystem);
    if (!png) {
        DiagnosticLogger::log(DiagnosticLogLevel::warn, DiagnosticLogCategory::panel,
                              "QR picture missing, not a regular file, too large or unreadable: " +
                                  DiagnosticLogger::pathForLog(path));
        return std::nullopt;
    }
    return services_.clipboard.writePNG(PasteboardBytes(png->begin(), png->end()), ClipboardWritePolicy::ignore());
}

void HistoryPanelViewModel::setHasDueDate(bool on) {
    setDueDate(OptionalDueDate::switched(dueDate_, on, services_.clock->now(), services_.calendar));
}

Date HistoryPanelViewModel::dueDateBinding() const { return dueDate_.value_or(services_.clock->now()); }

// ---- Deletion

void HistoryPanelViewModel::requestDeleteConfirmation() {
    const std::optional<DeleteScope> scope = deleteScope(selectedFilter_);
    if (!scope) {
        return;
    }
    setDeleteConfirmation(HistoryDeleteConfirmation(scope->scope, scope->title));
}

std::optional<bool> HistoryPanelViewModel::handleDeleteConfirmationKey(const KeyEvent& event) {
    if (!deleteConfirmation_) {
        return std::nullopt;
    }
    HistoryDeleteConfirmation copy = *deleteConfirmation_;
    const std::optional<HistoryDeleteKeyResult> result = tavrilune::handleDeleteConfirmationKey(copy, event);
    if (!result) {
        return false;
    }
    switch (result->resultCase) {
    case HistoryDeleteKeyResult::Case::handled: setDeleteConfirmation(std::move(copy)); break;
    case HistoryDeleteKeyResult::Case::cancel: setDeleteConfirmation(std::nullopt); break;
    case HistoryDeleteKeyResult::Case::confirm:
        setDeleteConfirmation(std::nullopt);
        performDelete(result->deletion);
        break;
    }
    return true;
}

void HistoryPanelViewModel::performDelete(HistoryDeletion deletion) {
    (void)runDelete(QPointer<HistoryPanelViewModel>(this), deletion);
}

QCoro::Task<> HistoryPanelViewModel::runDelete(QPointer<HistoryPanelViewModel> self, HistoryDeletion deletion) {
    if (!self) {
        co_return;
    }
    const std::optional<std::int64_t> count = co_await self->appState_.deleteHistory(deletion);
    if (!self) {
        co_return;
    }
    self->showDeletion(count ? std::optional(HistoryFeedback::historyDeleted(*count)) : std::nullopt);
}

bool HistoryPanelViewModel::deleteSelectedItem() {
    const std::optional<HistoryPanelItem> item = selectedItem();
    if (!item || item->asGroup()) {
        return false;
    }
    using Case = HistoryFeedback::Case;
    if (const TodoItem* todo = item->asTodo()) {
        showFeedback(HistoryFeedback::of(appState_.deleteTodo(*todo) ? Case::todoDeleted : Case::persistenceFailed));
        return true;
    }
    if (const QRCodeRecord* code = item->asQRCode()) {
        showFeedback(
            HistoryFeedback::of(appState_.deleteQRCode(*code) ? Case::qrCodeDeleted : Case::persistenceFailed));
        return true;
    }
    (void)runDeleteRecord(this, *item->record());
    return true;
}

QCoro::Task<> HistoryPanelViewModel::runDeleteRecord(QPointer<HistoryPanelViewModel> self, ClipboardRecord record) {
    const bool deleted = co_await self->appState_.deleteRecord(std::move(record));
    if (self) {
        self->showDeletion(deleted ? std::optional(HistoryFeedback::of(HistoryFeedback::Case::recordDeleted))
                                   : std::nullopt);
    }
}

void HistoryPanelViewModel::showDeletion(const std::optional<HistoryFeedback>& done) {
    if (!done) {
        // A failed deletion leaves the selection where it was.
        showFeedback(HistoryFeedback::of(HistoryFeedback::Case::persistenceFailed));
        return;
    }
    selectFirstRecord();
    showFeedback(*done);
}

// ---- Feedback

void HistoryPanelViewModel::showFeedback(HistoryFeedback feedback) {
    std::erase_if(feedbackChecks_, [](const FeedbackCheck& check) { return check.hasRun; });
    setFeedback(feedback);
    const std::uint64_t id = ++nextFeedbackCheckID_;
    const QPointer<HistoryPanelViewModel> self(this);
    auto task = services_.scheduler->schedule(feedbackSeconds, [self, id, shown = std::move(feedback)] {
        if (!self) {
            return;
        }
        for (FeedbackCheck& check : self->feedbackChecks_) {
            if (check.id == id) {
                check.hasRun = true;
            }
        }
        if (self->feedback_ == shown) {
            self->setFeedback(std::nullopt);
        }
    });
    feedbackChecks_.push_back(FeedbackCheck{id, std::move(task), false});
}

} // namespace tavrilune
