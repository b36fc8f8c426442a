#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include "app/panels/framework/FeedbackBanner.h"
#include "app/platform/FileDialogs.h"
#include "app/platform/FileReveal.h"
#include "app/platform/Scheduler.h"
#include "core/model/QRCodeRecord.h"
#include "core/support/Calendar.h"
#include "core/support/FileSystem.h"

namespace tavrilune {

class AppState;
class ClipboardCoordinator;

// The banners of the QR code list; a deletion's offers undo.
enum class QRCodeListFeedback {
    qrDeleted,
    qrCopied,
    qrExported,
    exportFailed,
    fileMissing,
    persistenceFailed,
    copyFailed,
    revealFailed
};

// The todo panel's QR code tab: one row per card (the 50 newest codes of the store, in
// its order), the four commands of a card and the banner that reports them. A code
// created or deleted anywhere in the program appears or goes at once. Main thread only.
class QRCodeListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the todo panel's content factory")

    Q_PROPERTY(tavrilune::FeedbackBannerState* banner READ banner CONSTANT FINAL)

public:
    enum Role {
        codeIDRole = Qt::UserRole + 1,
        contentRole,
        imagePathRole,
        createdTextRole,
        accessibleNameRole,
    };

    struct Dependencies {
        AppState& appState;
        // The banner's timers.
        std::shared_ptr<Scheduler> scheduler;
        // Reads the images and writes exported copies.
        std::shared_ptr<FileSystem> fileSystem;
        ClipboardCoordinator& clipboard;
        std::shared_ptr<FileDialogs> fileDialogs;
        std::shared_ptr<FileReveal> fileReveal;
        // The creation times are written in its time zone.
        Calendar calendar;
    };

    struct Callbacks {
        // The export dialog opened (true) or closed (false).
        std::function<void(bool presenting)> onDialogPresentedChange;
    };

    static constexpr std::size_t maximumShownCodes = 50;
    static constexpr double feedbackSeconds = 4;
    static constexpr double deletionFeedbackSeconds = 5;
    static constexpr const char* createdSkeleton = "yMMMdjmm";

    QRCodeListModel(Dependencies dependencies, Callbacks callbacks, QObject* parent = nullptr);
    // Closes an export dialog still open: nobody is left to answer it.
    ~QRCodeListModel() override;

    // The codes of the cards, in order.
    std::vector<QRCodeRecord> shownCodes() const;
    std::optional<QRCodeListFeedback> feedback() const { return feedback_.current(); }
    FeedbackBannerState* banner() { return &feedback_; }
    bool isPresentingDialog() const { return dialog_ != nullptr; }
    // The window export dialogs are modal over; none opens them free-standing.
    void setDialogParent(QWindow* window) { dialogParent_ = window; }

    // ---- Commands of a card, by the code's id; an id no longer listed does nothing.
    Q_INVOKABLE void copy(const QString& id);
    Q_INVOKABLE void exportCode(const QString& id);
    Q_INVOKABLE void reveal(const QString& id);
    Q_INVOKABLE void deleteCode(const QString& id);
    Q_INVOKABLE void undoDeletion();
    Q_INVOKABLE void dismissFeedback();
    void showFeedback(QRCodeListFeedback kind);

    // The grid for a list `width` wide.
    Q_INVOKABLE int gridColumnCount(double width) const;
    Q_INVOKABLE double columnWidth(double width) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row {
        QRCodeRecord code;
        QString createdText;
    };

    void codesChanged();
    Row rowOf(const QRCodeRecord& code) const;
    std::optional<QRCodeRecord> code(const QString& id) const;
    bool fileExists(const QRCodeRecord& code) const;
    void setPresentingDialog(std::unique_ptr<DialogHandle> dialog);
    void finishExport(const QRCodeRecord& code, const std::optional<std::filesystem::path>& target);

    AppState& appState_;
    std::shared_ptr<Scheduler> scheduler_;
    std::shared_ptr<FileSystem> fileSystem_;
    ClipboardCoordinator& clipboard_;
    std::shared_ptr<FileDialogs> fileDialogs_;
    std::shared_ptr<FileReveal> fileReveal_;
    Calendar calendar_;
    Callbacks callbacks_;

    std::vector<Row> rows_;
    FeedbackBanner<QRCodeListFeedback> feedback_;
    QPointer<QWindow> dialogParent_;
    std::unique_ptr<DialogHandle> dialog_;
};

} // namespace tavrilune
