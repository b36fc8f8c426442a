#include "app/platform/linux/QtFileDialogs.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStandardPaths>
#include <QStyle>
#include <QThreadPool>
#include <QTreeView>
#include <QXmlStreamReader>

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

const QLocale& simplifiedChinese() {
    static const QLocale locale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    return locale;
}

// A type's name in Simplified Chinese, as the shared MIME database's own file of the type
// gives it; empty when it gives none. Qt names a type in the language of the process's
// locale only.
QString chineseTypeName(const QString& type) {
    QFile file(QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime/%1.xml").arg(type)));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString language;
    QString name;
    for (QXmlStreamReader reader(&file); !reader.atEnd() && language != QLatin1String("zh_CN");) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("comment")) {
            continue;
        }
        const QString lang = reader.attributes().value(QLatin1String("xml:lang")).toString();
        if (lang == QLatin1String("zh_CN") || (lang == QLatin1String("zh") && language.isEmpty())) {
            language = lang;
            name = reader.readElementText();
        }
    }
    return name;
}

// Names folders, links and the like, and gives files the plain file icon and a stand-in
// type, all from their metadata, which never waits. Qt's own provider reads a file's first
// bytes whenever the name leaves the type open, on the main thread, where Qt's file model
// asks its provider about every file it lists: a file whose reader waits (a pipe, a
// device, /proc/kmsg) would stop the whole program there. ChineseFilesModel names the
// files. Qt's translations leave its own names of folders and links out.
class MetadataIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    // Never shown: the type of a file until ChineseFilesModel names it. Qt's model lists a
    // file it reads only when what it learns differs from the file system's bare details,
    // the type among them, so an empty type would leave the file out until the folder
    // happened to be sorted again.
    static const QString& fileType() {
        static const QString type = QStringLiteral("文件");
        return type;
    }

    QIcon icon(const QFileInfo& info) const override {
        return info.isFile() ? QFileIconProvider::icon(QAbstractFileIconProvider::File) : QFileIconProvider::icon(info);
    }

    QString type(const QFileInfo& info) const override {
        if (info.isDir()) {
            return QStringLiteral("文件夹");
        }
        if (info.isFile()) {
            return fileType();
        }
        return info.isSymLink() ? QStringLiteral("链接") : QStringLiteral("未知");
    }
};

// What a file's name says of its type in the shared MIME database: the type's Chinese name
// and its icons. The database lives in files, so it is asked off the main thread only.
struct FileTypeDescription {
    QString name;
    QStringList iconNames;
};

class FileTypeNames {
public:
    // Shared by every dialog's lookups; it lives until the process ends.
    static FileTypeNames& shared() {
        static auto* names = new FileTypeNames;
        return *names;
    }

    FileTypeDescription describe(const QString& fileName) {
        const QMimeType type = database_.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
        return {nameOf(type), {type.iconName(), type.genericIconName()}};
    }

private:
    QString nameOf(const QMimeType& type) {
        const std::lock_guard lock(mutex_);
        auto [named, added] = names_.try_emplace(type.name());
        if (added) {
            named->second = chineseTypeName(type.name());
            if (named->second.isEmpty()) {
                named->second = type.comment().isEmpty() ? type.name() : type.comment();
            }
        }
        return named->second;
    }

    QMimeDatabase database_;
    std::mutex mutex_;
    std::map<QString, QString> names_;
};

// Where the types are looked up unless the dialogs are told otherwise: threads of their
// own. Qt's raster painting on the main thread hands parts of a fill to Qt's shared pool
// and waits for them, so lookups there, which read the MIME database's files, would hold
// the painting up. The pool lives until the process ends, as the lookups' names do.
void lookUpOnOwnThreads(std::function<void()> job) {
    static auto* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(2);
        return threads;
    }();
    pool->start(std::move(job));
}

// The detail view's dates in Chinese, where Qt's model writes them in the process's
// locale, and each file's type and icon, looked up off the main thread by the file's name.
// A file shows no type and the plain file icon until its lookup answers; its row is then
// drawn again.
class ChineseFilesModel final : public QIdentityProxyModel {
public:
    ChineseFilesModel(QObject* parent, QtFileDialogs::Runner lookUp)
        : QIdentityProxyModel(parent), self_(this), lookUp_(std::move(lookUp)) {}

    static constexpr int typeColumn = 2;
    static constexpr int dateColumn = 3;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex source = mapToSource(index);
        if (role == Qt::DisplayRole && index.column() == dateColumn) {
            return simplifiedChinese().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        const bool typeCell = role == Qt::DisplayRole && index.column() == typeColumn;
        const bool iconCell = role == Qt::DecorationRole && index.column() == 0;
        // The provider names everything but files itself.
        if ((!typeCell && !iconCell) || files->type(source) != MetadataIconProvider::fileType()) {
            return QIdentityProxyModel::data(index, role);
        }
        const QString name = source.data(QFileSystemModel::FileNameRole).toString();
        const auto described = described_.find(name);
        if (described == described_.end()) {
            lookUp(name, index.siblingAtColumn(0));
            return typeCell ? QVariant(QString()) : QIdentityProxyModel::data(index, role);
        }
        if (typeCell) {
            return described->second.name;
        }
        const QIcon themed = iconFor(described->second);
        return themed.isNull() ? QIdentityProxyModel::data(index, role) : QVariant(themed);
    }

private:
    // Names asked for in one turn of the event loop go to the pool as one job.
    void lookUp(const QString& name, const QModelIndex& row) const {
        std::vector<QPersistentModelIndex>& rows = waiting_[name];
        if (std::find(rows.begin(), rows.end(), row) == rows.end()) {
            rows.emplace_back(row);
        }
        if (!asked_.insert(name).second) {
            return;
        }
        batch_.push_back(name);
        if (batch_.size() == 1) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self = self_] {
                    if (self) {
                        self->sendBatch();
                    }
                },
                Qt::QueuedConnection);
        }
    }

    void sendBatch() {
        lookUp_([names = std::exchange(batch_, {}), self = self_] {
            std::vector<std::pair<QString, FileTypeDescription>> described;
            for (const QString& name : names) {
                described.emplace_back(name, FileTypeNames::shared().describe(name));
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, described = std::move(described)]() mutable {
                    if (self) {
                        self->take(std::move(described));
                    }
                },
                Qt::QueuedConnection);
        });
    }

    void take(std::vector<std::pair<QString, FileTypeDescription>> described) {
        for (auto& [name, description] : described) {
            described_.insert_or_assign(name, std::move(description));
            const auto waiting = waiting_.find(name);
            if (waiting == waiting_.end()) {
                continue;
            }
            for (const QPersistentModelIndex& row : waiting->second) {
                if (row.isValid()) {
                    Q_EMIT dataChanged(row, row.sibling(row.row(), typeColumn), {Qt::DisplayRole, Qt::DecorationRole});
                }
            }
            waiting_.erase(waiting);
        }
    }

    QIcon iconFor(const FileTypeDescription& description) const {
        const auto [cached, added] = icons_.try_emplace(description.iconNames.join(QLatin1Char(' ')));
        if (added) {
            for (const QString& iconName : description.iconNames) {
                cached->second = QIcon::fromTheme(iconName);
                if (!cached->second.isNull()) {
                    break;
                }
            }
        }
        return cached->second;
    }

    // This model as the answers of the lookups that data() starts reach it.
    const QPointer<ChineseFilesModel> self_;
    const QtFileDialogs::Runner lookUp_;
    mutable std::map<QString, FileTypeDescription> described_;
    mutable std::map<QString, std::vector<QPersistentModelIndex>> waiting_;
    mutable std::set<QString> asked_;
    mutable QStringList batch_;
    mutable std::map<QString, QIcon> icons_;
};

// Qt sizes the detail view's columns for English samples, and keeps the widths the user
// last dragged them to; a column narrower than its Chinese samples is widened to them, and
// the dialog to show every column beside the places without scrolling sideways.
void widenColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr) {
        return;
    }
    const QFontMetrics metrics(view->font());
    // Room for the cell's margins and the header's sort arrow.
    const int padding = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view) + metrics.height();
    const QDateTime longDate(QDate(2000, 12, 28), QTime(23, 59));
    const std::pair<int, QString> samples[] = {
        {0, QStringLiteral("tavrilune-20001228-235959.mp4")},
        {1, QStringLiteral("1023.99 KiB")},
        {ChineseFilesModel::typeColumn, QStringLiteral("MPEG-4 视频文件")},
        {ChineseFilesModel::dateColumn, simplifiedChinese().toString(longDate, QLocale::ShortFormat)},
    };
    QHeaderView* header = view->header();
    for (const auto& [column, sample] : samples) {
        header->resizeSection(column,
                              std::max(header->sectionSize(column), metrics.horizontalAdvance(sample) + padding));
    }
    // The places, the dialog's margins and the view's scroll bar beside the columns; the
    // places' own width is known only once the dialog is laid out.
    const int beside = 14 * metrics.height() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    dialog.resize(std::max(dialog.width(), header->length() + beside),
                  std::max(dialog.height(), 28 * metrics.height()));
}

// Shared by every dialog and by the threads their models gather on. It lives until the
// process ends: its cached icons must not outlast the application at exit.
QAbstractFileIconProvider& metadataIconProvider() {
    static auto* provider = new MetadataIconProvider;
    return *provider;
}

// Qt's dialog, with the labels a Chinese interface needs.
void prepare(QFileDialog& dialog, const std::string& title, const QString& acceptTitle,
             const QtFileDialogs::Runner& lookUpTypes) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&metadataIconProvider());
    dialog.setProxyModel(new ChineseFilesModel(&dialog, lookUpTypes));
    widenColumns(dialog);
    dialog.setLocale(simplifiedChinese());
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
// dialog's own question runs a nested event loop. A name with a wildcard is a pattern
// for the list, as file dialogs have always taken it, never the name of a file; it is
// offered first among the types, the caller's own types kept behind it.
class SaveFileDialog final : public QFileDialog {
public:
    SaveFileDialog() {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setOption(QFileDialog::DontConfirmOverwrite);
    }

    void accept() override {
        auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = nameEdit != nullptr ? nameEdit->text().trimmed() : QString();
        if (typed.contains(u'*') || typed.contains(u'?')) {
            if (ownFilters_.isEmpty()) {
                ownFilters_ = nameFilters();
            }
            setNameFilters(QStringList{typed} + ownFilters_);
            return;
        }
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
    // The types the caller set, before any pattern was typed.
    QStringList ownFilters_;
};

} // namespace

QtFileDialogs::QtFileDialogs(std::function<std::filesystem::path()> downloadsFolder, Runner lookUpTypes)
    : downloadsFolder_(std::move(downloadsFolder)),
      lookUpTypes_(lookUpTypes ? std::move(lookUpTypes) : Runner(&lookUpOnOwnThreads)) {}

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
    prepare(*dialog, request.title, QStringLiteral("保存"), lookUpTypes_);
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
    prepare(*dialog, request.title, QStringLiteral("打开"), lookUpTypes_);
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
    prepare(*dialog, request.title, qString(request.prompt), lookUpTypes_);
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
