#include "app/panels/todo/QRCodeListModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPointer>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/diagnostics/DiagnosticLogger.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/platform/QtStrings.h"
#include "app/state/AppState.h"
#include "core/model/HistoryLayout.h"
#include "core/qrcode/QRCodeFileStore.h"
#include "core/support/DateText.h"

namespace tavrilune {

namespace {

namespace fs = std::filesystem;

FeedbackLook lookOf(QRCodeListFeedback feedback) {
    switch (feedback) {
    case QRCodeListFeedback::qrDeleted: return {"qrDeleted", "二维码已删除", "trash.fill", "danger", "撤销"};
    case QRCodeListFeedback::qrCopied: return {"qrCopied", "二维码图片已复制", "checkmark.circle.fill", "success", ""};
    case QRCodeListFeedback::qrExported: return {"qrExported", "二维码已导出", "checkmark.circle.fill", "success", ""};
    case QRCodeListFeedback::exportFailed:
        return {"exportFailed", "导出失败，请检查目标位置", "exclamationmark.triangle.fill", "danger", ""};
    case QRCodeListFeedback::fileMissing:
        return {"fileMissing", "二维码图片文件不存在", "exclamationmark.triangle.fill", "danger", ""};
    case QRCodeListFeedback::copyFailed:
        return {"copyFailed", "二维码图片复制失败，请重试", "exclamationmark.triangle.fill", "danger", ""};
    case QRCodeListFeedback::revealFailed:
        return {"revealFailed", "没有文件管理器能显示二维码图片，可用“另存为 PNG”保存一份",
                "exclamationmark.triangle.fill", "danger", ""};
    case QRCodeListFeedback::persistenceFailed: break;
    }
    return {"persistenceFailed", "数据库保存失败，操作已回滚", "exclamationmark.triangle.fill", "danger", ""};
}

void logWarning(const std::string& message) {
    DiagnosticLogger::log(DiagnosticLogLevel::warn, DiagnosticLogCategory::panel, message);
}

// "Tavrilune-QRCode-" and the id's first group, as the store writes it (upper case).
std::string proposedExportName(const QRCodeRecord& code) {
    return "Tavrilune-QRCode-" + code.id.uuidString().substr(0, 8) + ".png";
}

} // namespace

QRCodeListModel::QRCodeListModel(Dependencies dependencies, Callbacks callbacks, QObject* parent)
    : QAbstractListModel(parent),
      appState_(dependencies.appState),
      scheduler_(std::move(dependencies.scheduler)),
      fileSystem_(std::move(dependencies.fileSystem)),
      clipboard_(dependencies.clipboard),
      fileDialogs_(std::move(dependencies.fileDialogs)),
      fileReveal_(std::move(dependencies.fileReveal)),
      calendar_(std::move(dependencies.calendar)),
      callbacks_(std::move(callbacks)),
      feedback_(scheduler_, &lookOf) {
    connect(&appState_, &AppState::qrCodesChanged, this, &QRCodeListModel::codesChanged);
    codesChanged();
}

QRCodeListModel::~QRCodeListModel() {
    if (dialog_) {
        dialog_->reject();
    }
}

// ---- The cards

QRCodeListModel::Row QRCodeListModel::rowOf(const QRCodeRecord& code) const {
    return Row{code, qString(DateText::format(code.createdAt, createdSkeleton, calendar_))};
}

// Codes never change once made, and the store keeps their order: cards only come and
// go, so rows are removed and inserted one by one and the view keeps the others.
void QRCodeListModel::codesChanged() {
    const std::vector<QRCodeRecord>& codes = appState_.qrCodes();
    const std::vector<QRCodeRecord> next(
        codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(std::min(codes.size(), maximumShownCodes)));
    const auto listed = [&](const QRCodeRecord& code) {
        return std::any_of(next.begin(), next.end(), [&](const QRCodeRecord& other) { return other == code; });
    };
    for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
        if (!listed(rows_[static_cast<std::size_t>(row)].code)) {
            beginRemoveRows({}, row, row);
            rows_.erase(rows_.begin() + row);
            endRemoveRows();
        }
    }
    for (std::size_t index = 0; index < next.size(); ++index) {
        if (index < rows_.size() && rows_[index].code == next[index]) {
            continue;
        }
        const int row = static_cast<int>(index);
        beginInsertRows({}, row, row);
        rows_.insert(rows_.begin() + row, rowOf(next[index]));
        endInsertRows();
    }
    if (rows_.size() != next.size()) {
        // A code came back in another place, which the store never does.
        beginResetModel();
        rows_.clear();
        for (const QRCodeRecord& code : next) {
            rows_.push_back(rowOf(code));
        }
        endResetModel();
    }
}

std::vector<QRCodeRecord> QRCodeListModel::shownCodes() const {
    std::vector<QRCodeRecord> codes;
    codes.reserve(rows_.size());
    for (const Row& row : rows_) {
        codes.push_back(row.code);
    }
    return codes;
}

std::optional<QRCodeRecord> QRCodeListModel::code(const QString& id) const {
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [&](const Row& row) { return qString(row.code.id.uuidString()) == id; });
    if (found == rows_.end()) {
        return std::nullopt;
    }
    return found->code;
}

int QRCodeListModel::gridColumnCount(double width) const { return QRCodeGridPresentation::columnCount(width); }

double QRCodeListModel::columnWidth(double width) const { return QRCodeGridPresentation::columnWidth(width); }

// ---- Commands

bool QRCodeListModel::fileExists(const QRCodeRecord& code) const {
    try {
        return fileSystem_->status(code.imagePath).has_value();
    } catch (const FileSystemError&) {
        logWarning("qr image unavailable: " + diagnosticFailureText(std::current_exception()));
        return false;
    }
}

void QRCodeListModel::copy(const QString& id) {
    const std::optional<QRCodeRecord> found = code(id);
    if (!found) {
        return;
    }
    const std::optional<std::string> png = QRCodeFileStore::readImage(found->imagePath, *fileSystem_);
    if (!png) {
        logWarning("qr copy: image missing, not a regular file, too large or unreadable path=" +
                   DiagnosticLogger::pathForLog(found->imagePath));
        showFeedback(QRCodeListFeedback::fileMissing);
        return;
    }
    // Under ignore, so that the poll does not record the copy as a new history item.
    const bool written = clipboard_.writePNG(PasteboardBytes(png->begin(), png->end()), ClipboardWritePolicy::ignore());
    showFeedback(written ? QRCodeListFeedback::qrCopied : QRCodeListFeedback::copyFailed);
}

void QRCodeListModel::exportCode(const QString& id) {
    const std::optional<QRCodeRecord> found = code(id);
    if (!found || dialog_) {
        return;
    }
    if (!fileExists(*found)) {
        showFeedback(QRCodeListFeedback::fileMissing);
        return;
    }
    SaveFileRequest request{"另存为 PNG",
                            "",
                            proposedExportName(*found),
                            FileTypeFilter{"PNG 图片", {"png"}},
                            "png",
                            std::nullopt,
                            DialogModality::over(dialogParent_.data())};
    const QPointer<QRCodeListModel> self(this);
    setPresentingDialog(fileDialogs_->save(std::move(request), [self, code = *found](std::optional<fs::path> target) {
        if (self) {
            self->finishExport(code, target);
        }
    }));
}

void QRCodeListModel::finishExport(const QRCodeRecord& code, const std::optional<fs::path>& target) {
    setPresentingDialog(nullptr);
    if (!target) {
        return;
    }
    const std::optional<std::string> png = QRCodeFileStore::readImage(code.imagePath, *fileSystem_);
    if (!png) {
        logWarning("qr export: source image missing or unreadable path=" +
                   DiagnosticLogger::pathForLog(code.imagePath));
        showFeedback(QRCodeListFeedback::exportFailed);
        return;
    }
    try {
        fileSystem_->writeUserFile(*target, *png);
    } catch (const FileSystemError& error) {
        logWarning(std::string("qr export failed: ") + error.what());
        showFeedback(QRCodeListFeedback::exportFailed);
        return;
    }
    showFeedback(QRCodeListFeedback::qrExported);
}

void QRCodeListModel::setPresentingDialog(std::unique_ptr<DialogHandle> dialog) {
    const bool before = dialog_ != nullptr;
    dialog_ = std::move(dialog);
    const bool now = dialog_ != nullptr;
    if (now != before && callbacks_.onDialogPresentedChange) {
        callbacks_.onDialogPresentedChange(now);
    }
}

void QRCodeListModel::reveal(const QString& id) {
    const std::optional<QRCodeRecord> found = code(id);
    if (!found) {
        return;
    }
    if (!fileExists(*found)) {
        showFeedback(QRCodeListFeedback::fileMissing);
        return;
    }
    const QPointer<QRCodeListModel> self(this);
    fileReveal_->reveal(found->imagePath, [self, image = found->imagePath](const std::optional<std::string>& failure) {
        if (!self || !failure) {
            return;
        }
        logWarning("qr reveal failed path=" + DiagnosticLogger::pathForLog(image) + " reason=" + *failure);
        self->showFeedback(QRCodeListFeedback::revealFailed);
    });
}

void QRCodeListModel::deleteCode(const QString& id) {
    const std::optional<QRCodeRecord> found = code(id);
    if (!found) {
        return;
    }
    // A refused deletion leaves the store's list as it was.
    showFeedback(appState_.deleteQRCode(*found) ? QRCodeListFeedback::qrDeleted
                                                : QRCodeListFeedback::persistenceFailed);
}

void QRCodeListModel::undoDeletion() {
    if (!appState_.undoLastQRCodeDeletion()) {
        showFeedback(QRCodeListFeedback::persistenceFailed);
        return;
    }
    feedback_.clear();
}

void QRCodeListModel::dismissFeedback() { feedback_.clear(); }

void QRCodeListModel::showFeedback(QRCodeListFeedback kind) {
    feedback_.show(kind, kind == QRCodeListFeedback::qrDeleted ? deletionFeedbackSeconds : feedbackSeconds);
}

// ---- The view's side

int QRCodeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant QRCodeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case codeIDRole: return qString(row.code.id.uuidString());
    case contentRole: return qString(row.code.content);
    case imagePathRole: return qString(row.code.imagePath);
    case createdTextRole: return row.createdText;
    case accessibleNameRole: return QStringLiteral("二维码，") + qString(row.code.content);
    default: return {};
    }
}

QHash<int, QByteArray> QRCodeListModel::roleNames() const {
    return {
        {codeIDRole, "codeID"},
        {contentRole, "content"},
        {imagePathRole, "imagePath"},
        {createdTextRole, "createdText"},
        {accessibleNameRole, "accessibleName"},
    };
}

} // namespace tavrilune
