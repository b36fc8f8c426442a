#include "app/platform/linux/QtFileDialogs.h"

#include <utility>

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>

#include "app/platform/QtStrings.h"
#include "app/platform/linux/QtDialogs.h"

namespace tavrilune {

namespace {

std::filesystem::path pathOf(const QString& file) { return std::filesystem::path(file.toStdString()); }

// "PNG 图片 (*.png)"; the dialog matches the patterns without regard to case.
QString nameFilter(const FileTypeFilter& filter) {
    QStringList patterns;
    for (const std::string& suffix : filter.suffixes) {
        patterns << QStringLiteral("*.") + qString(suffix);
    }
    if (patterns.isEmpty()) {
        patterns << QStringLiteral("*");
    }
    return qString(filter.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// Names a file's type and picks its icon from its name alone. Qt's own provider reads a
// file's first bytes whenever the name leaves the type open, and the dialog asks it on the
// main thread for a path typed into the name field: a file whose reader waits (a pipe, a
// device, /proc/kmsg) would stop the whole program there. Folders, pipes and devices are
// told apart by their metadata, which never waits.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override {
        if (!info.isFile()) {
            return QFileIconProvider::icon(info);
        }
        const QMimeType type = typeByName(info);
        for (const QString& name : {type.iconName(), type.genericIconName()}) {
            QIcon themed = QIcon::fromTheme(name);
            if (!themed.isNull()) {
                return themed;
            }
        }
        return QFileIconProvider::icon(QAbstractFileIconProvider::File);
    }

    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) {
            return QFileIconProvider::type(info);
        }
        const QMimeType type = typeByName(info);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    QMimeType typeByName(const QFileInfo& info) const {
        return database_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase database_;
};

// Shared by every dialog and by the threads their models gather on. It lives until the
// process ends: its cached icons must not outlast the application at exit.
QAbstractFileIconProvider& nameOnlyIconProvider() {
    static auto* provider = new NameOnlyIconProvider;
    return *provider;
}

// Qt's dialog, with the labels a Chinese interface needs.
void prepare(QFileDialog& dialog, const std::string& title, const QString& acceptTitle) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&nameOnlyIconProvider());
    // Dates and sizes as the rest of the interface writes them.
    dialog.setLocale(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    dialog.setWindowTitle(qString(title));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("位置："));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("名称："));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("类型："));
    dialog.setLabelText(QFileDialog::Accept, acceptTitle);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
}

// The first path the dialog answers; nothing when it was cancelled.
std::optional<std::filesystem::path> firstChosen(QDialog& shown, bool accepted) {
    const QStringList chosen = static_cast<QFileDialog&>(shown).selectedFiles();
    if (!accepted || chosen.isEmpty()) {
        return std::nullopt;
    }
    return pathOf(chosen.front());
}

// Asks before replacing a file, as the dialog itself would, but through open(): the
// dialog's own question runs a nested event loop.
class SaveFileDialog final : public QFileDialog {
public:
    SaveFileDialog() {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setOption(QFileDialog::DontConfirmOverwrite);
    }

    void accept() override {
        const QStringList files = selectedFiles();
        const QFileInfo chosen(files.value(0));
        if (replacing_ || files.size() != 1 || !chosen.exists() || chosen.isDir()) {
            QFileDialog::accept();
            return;
        }
        auto* question = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                         QStringLiteral("“%1”已存在。要替换它吗？").arg(chosen.fileName()),
                                         QMessageBox::Yes | QMessageBox::No, this);
        question->button(QMessageBox::Yes)->setText(QStringLiteral("替换"));
        question->button(QMessageBox::No)->setText(QStringLiteral("取消"));
        question->setDefaultButton(QMessageBox::No);
        question->setAttribute(Qt::WA_DeleteOnClose);
        QtDialogs::takeKeyboardWhenShown(*question);
        connect(question, &QMessageBox::finished, this, [this](int answer) {
            if (answer != QMessageBox::Yes) {
                return;
            }
            replacing_ = true;
            QFileDialog::accept();
            replacing_ = false;
        });
        question->open();
    }

private:
    bool replacing_ = false;
};

} // namespace

QtFileDialogs::QtFileDialogs(std::function<std::filesystem::path()> downloadsFolder)
    : downloadsFolder_(std::move(downloadsFolder)) {}

std::filesystem::path QtFileDialogs::startFolder(const std::optional<std::filesystem::path>& requested) const {
    std::filesystem::path folder = requested          ? *requested
                                   : downloadsFolder_ ? downloadsFolder_()
                                                      : std::filesystem::path();
    // A dialog told to start in a folder that is not there shows the program's working
    // folder; the nearest folder above it that exists is closer to what was meant.
    std::error_code error;
    while (!folder.empty() && !std::filesystem::is_directory(folder, error) && folder != folder.parent_path()) {
        folder = folder.parent_path();
    }
    return folder;
}

std::unique_ptr<DialogHandle> QtFileDialogs::save(SaveFileRequest request, PathCompletion completion) {
    auto* dialog = new SaveFileDialog;
    prepare(*dialog, request.title, QStringLiteral("保存"));
    dialog->setNameFilter(nameFilter(request.filter));
    dialog->setDefaultSuffix(qString(request.defaultSuffix));
    dialog->setDirectory(QString::fromStdString(startFolder(request.startFolder).string()));
    dialog->selectFile(qString(request.proposedName));
    return QtDialogs::present(dialog, request.modality,
                              [completion = std::move(completion)](QDialog& shown, bool accepted) {
                                  completion(firstChosen(shown, accepted));
                              });
}

std::unique_ptr<DialogHandle> QtFileDialogs::openFiles(OpenFilesRequest request, PathsCompletion completion) {
    auto* dialog = new QFileDialog;
    prepare(*dialog, request.title, QStringLiteral("打开"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.allowsMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter(request.filter));
    dialog->setDirectory(QString::fromStdString(startFolder(std::nullopt).string()));
    return QtDialogs::present(dialog, DialogModality::over(request.parent),
                              [completion = std::move(completion)](QDialog& shown, bool accepted) {
                                  std::vector<std::filesystem::path> paths;
                                  if (accepted) {
                                      for (const QString& file : static_cast<QFileDialog&>(shown).selectedFiles()) {
                                          paths.push_back(pathOf(file));
                                      }
                                  }
                                  completion(std::move(paths));
                              });
}

std::unique_ptr<DialogHandle> QtFileDialogs::chooseFolder(ChooseFolderRequest request, PathCompletion completion) {
    auto* dialog = new QFileDialog;
    prepare(*dialog, request.title, qString(request.prompt));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setDirectory(QString::fromStdString(startFolder(request.startFolder).string()));
    return QtDialogs::present(dialog, DialogModality::over(request.parent),
                              [completion = std::move(completion)](QDialog& shown, bool accepted) {
                                  completion(firstChosen(shown, accepted));
                              });
}

} // namespace tavrilune
