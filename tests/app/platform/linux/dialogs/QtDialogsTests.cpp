#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/platform/linux/QtClearHistoryPrompter.h"
#include "app/platform/linux/QtColorDialogs.h"
#include "app/platform/linux/QtFileDialogs.h"
#include "app/platform/linux/QtTranslations.h"
#include "tests/support/OffscreenWidgets.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new OffscreenWidgetsEnvironment); // gtest owns it

// The one visible top-level widget of type T, as a user would find it on screen.
template <class T>
T* shownDialog() {
    T* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<T*>(widget);
        if (dialog != nullptr && dialog->isVisible()) {
            EXPECT_EQ(found, nullptr) << "more than one dialog is shown";
            found = dialog;
        }
    }
    return found;
}

// Lets deleteLater() and the dialogs' queued work run.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clicks the dialog's button that accepts, as the user would.
void pressAccept(QDialog& dialog) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no accept button";
}

void touch(const fs::path& file) { std::ofstream(file) << "x"; }

class QtFileDialogsTest : public ::testing::Test {
protected:
    QtFileDialogsTest() { parent.show(); }
    ~QtFileDialogsTest() override {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(widget) != nullptr) {
                widget->deleteLater();
            }
        }
        settle();
    }

    SaveFileRequest saveRequest(DialogModality modality, std::optional<fs::path> start) const {
        return SaveFileRequest{
            "导出二维码",     "",      "Tavrilune-QRCode-1A2B3C4D.png", FileTypeFilter{"PNG 图片", {"png"}}, "png",
            std::move(start), modality};
    }

    // An open-files dialog on the test folder in the detail view, as the user sees it.
    struct DetailView {
        std::unique_ptr<DialogHandle> handle;
        QFileDialog* dialog = nullptr;
        QTreeView* view = nullptr;
    };
    DetailView openInDetailView(FileTypeFilter filter) { return openInDetailView(std::move(filter), dialogs); }
    DetailView openInDetailView(FileTypeFilter filter, QtFileDialogs& opener) {
        DetailView shown;
        shown.handle = opener.openFiles(OpenFilesRequest{"选择文件", std::move(filter), false, &parent}, [](auto) {});
        shown.dialog = shownDialog<QFileDialog>();
        if (shown.dialog != nullptr) {
            shown.dialog->setDirectory(QString::fromStdString(folder.path().string()));
            shown.dialog->setViewMode(QFileDialog::Detail);
            shown.view = shown.dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        }
        return shown;
    }

    // Types `name` into the open save dialog and presses its save button.
    static void chooseName(QFileDialog& dialog, const QString& name) {
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
        pressAccept(dialog);
    }

    TemporaryFolder folder;
    TemporaryFolder downloads;
    QtFileDialogs dialogs{[this] { return downloads.path(); }};
    QWindow parent;
};

TEST_F(QtFileDialogsTest, SaveAnswersThePathWithItsSuffixInEitherModality) {
    struct Case {
        const char* name;
        bool windowModal;
        bool transient;
    };
    for (const Case& shape : {Case{"window-modal", true, true}, Case{"free-standing", false, false},
                              Case{"free-standing over a window", false, true}}) {
        SCOPED_TRACE(shape.name);
        const DialogModality modality = shape.windowModal
                                            ? DialogModality::windowModal(parent)
                                            : DialogModality::freeStanding(shape.transient ? &parent : nullptr);
        std::vector<std::optional<fs::path>> answers;
        const auto handle = dialogs.save(saveRequest(modality, folder.path()),
                                         [&](std::optional<fs::path> path) { answers.push_back(std::move(path)); });
        QFileDialog* dialog = shownDialog<QFileDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("导出二维码"));
        EXPECT_EQ(dialog->selectedFiles(),
                  QStringList{QString::fromStdString((folder.path() / "Tavrilune-QRCode-1A2B3C4D.png").string())});
        EXPECT_EQ(dialog->windowModality(), shape.windowModal ? Qt::WindowModal : Qt::NonModal);
        EXPECT_EQ(dialog->windowHandle()->transientParent(), shape.transient ? &parent : nullptr);
        if (shape.windowModal) {
            EXPECT_EQ(QGuiApplication::modalWindow(), dialog->windowHandle());
        } else {
            EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
        }

        chooseName(*dialog, QStringLiteral("二维码"));
        settle();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers.front(), folder.path() / "二维码.png");
        EXPECT_EQ(shownDialog<QFileDialog>(), nullptr);
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
        if (shape.transient) {
            // The window the dialog stood over has the keyboard again.
            EXPECT_EQ(QGuiApplication::focusWindow(), &parent);
        }
    }
}

// Lets the event loop run until `done` holds; the bound only guards against a hang.
bool turnUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

TEST_F(QtFileDialogsTest, EveryDialogTakesTheKeyboardAsItAppearsAndGivesItBackWhenItCloses) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<DialogHandle>()> open;
    };
    QtColorDialogs colors;
    QtClearHistoryPrompter prompter;
    const std::vector<Case> cases = {
        {"window-modal save",
         [&] { return dialogs.save(saveRequest(DialogModality::windowModal(parent), folder.path()), [](auto) {}); }},
        {"free-standing save over a window",
         [&] { return dialogs.save(saveRequest(DialogModality::freeStanding(&parent), folder.path()), [](auto) {}); }},
        {"open",
         [&] {
             return dialogs.openFiles(OpenFilesRequest{"选择图片", {"图片", {"png"}}, false, &parent}, [](auto) {});
         }},
        {"folder",
         [&] {
             return dialogs.chooseFolder(ChooseFolderRequest{"选择文件夹", "选择", "", folder.path(), &parent},
                                         [](auto) {});
         }},
        {"colour",
         [&] {
             return colors.chooseColor(ColorRequest{"边框颜色", QColor(Qt::red), &parent}, [](auto) {});
         }},
        {"question",
         [&] {
             return prompter.ask(ClearHistoryQuestion{"清空？", "", "同时删除收藏项", true, "清空", "取消", &parent},
                                 [](auto) {});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent.requestActivate();
        ASSERT_TRUE(turnUntil([&] { return QGuiApplication::focusWindow() == &parent; }));
        const auto handle = c.open();
        QDialog* dialog = shownDialog<QDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(turnUntil([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }))
            << "the dialog did not take the keyboard";
        dialog->reject();
        settle();
        EXPECT_TRUE(turnUntil([&] { return QGuiApplication::focusWindow() == &parent; }))
            << "the opener did not get the keyboard back";
    }
}

// A folder holding a pipe and a file whose name says nothing of its type: the dialog
// gathers the folder and takes their names typed into its field without reading either.
// Reading the pipe would wait for a writer for ever, on the thread the whole program
// runs on.
TEST_F(QtFileDialogsTest, DialogsNeverReadTheFilesTheyList) {
    const fs::path pipe = folder.path() / "pipe.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path notes = folder.path() / "notes";
    touch(notes);
    const fs::path picture = folder.path() / "picture.png";
    touch(picture);
    // Whoever opens either file shows up here.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, notes.c_str(), IN_OPEN | IN_ACCESS), 0);
    ASSERT_GE(::inotify_add_watch(watch, pipe.c_str(), IN_OPEN | IN_ACCESS), 0);
    // Should a reader wait on the pipe after all, this ends its wait, so that the test
    // fails instead of hanging.
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::thread releaser([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, std::chrono::seconds(10), [&] { return finished; })) {
            const int end = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (end >= 0) {
                ::close(end);
            }
        }
    });

    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "open");
        const auto handle =
            save ? dialogs.save(saveRequest(DialogModality::windowModal(parent), folder.path()), [](auto) {})
                 : dialogs.openFiles(OpenFilesRequest{"选择图片", {"图片", {"png"}}, false, &parent}, [](auto) {});
        auto* dialog = shownDialog<QFileDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(QString::fromStdString(folder.path().string()));
        dialog->setViewMode(QFileDialog::Detail);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        for (const QString& typed : {QStringLiteral("n"), QStringLiteral("notes"), QStringLiteral("pipe"),
                                     QString::fromStdString(pipe.string()), QString::fromStdString(notes.string())}) {
            name->setText(typed);
            // The event loop keeps turning.
            bool turned = false;
            QMetaObject::invokeMethod(
                qApp, [&turned] { turned = true; }, Qt::QueuedConnection);
            ASSERT_TRUE(turnUntil([&] { return turned; }));
        }
        // The folder has been gathered (a picture is listed with its type), then the
        // dialog goes with its model.
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QAbstractItemModel& shown = *dialog->findChild<QTreeView*>(QStringLiteral("treeView"))->model();
        EXPECT_TRUE(turnUntil([&] {
            const QModelIndex listed = model->index(QString::fromStdString(picture.string()), 2);
            return listed.isValid() && !shown.data(dialog->proxyModel()->mapFromSource(listed)).toString().isEmpty();
        }));
        dialog->reject();
        settle();
    }
    {
        const std::lock_guard lock(mutex);
        finished = true;
    }
    ended.notify_one();
    releaser.join();

    char events[4096];
    EXPECT_EQ(::read(watch, events, sizeof events), -1) << "a listed file was opened";
    ::close(watch);
}

TEST_F(QtFileDialogsTest, QtsOwnTextsSpeakChinese) {
    ASSERT_TRUE(QtTranslations::installSimplifiedChinese(*QCoreApplication::instance()));
    const auto handle = dialogs.save(saveRequest(DialogModality::windowModal(parent), folder.path()), [](auto) {});
    auto* dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QStringList columns;
    for (int column = 0; column < model->columnCount(); ++column) {
        columns << model->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(columns, (QStringList{QStringLiteral("名称"), QStringLiteral("体积"), QStringLiteral("类型"),
                                    QStringLiteral("修改日期")}));
    dialog->reject();
    settle();
}

// Qt's model names types and writes dates in the process's language, and sizes its
// columns for English: the dialog shows them in Chinese, in columns wide enough to read.
TEST_F(QtFileDialogsTest, TypesAndDatesSpeakChineseInColumnsWideEnoughToRead) {
    fs::create_directory(folder.path() / "相册");
    touch(folder.path() / "clip.mp4");
    touch(folder.path() / "shot.png");
    const DetailView opened = openInDetailView({"视频和图片", {"mp4", "png"}});
    ASSERT_NE(opened.view, nullptr);
    QFileDialog* dialog = opened.dialog;
    QTreeView* view = opened.view;
    const QAbstractItemModel& shown = *view->model();
    // The row of a name, once the folder has been gathered with its types.
    const auto row = [&](const QString& name) {
        for (int index = 0; index < shown.rowCount(view->rootIndex()); ++index) {
            if (shown.index(index, 0, view->rootIndex()).data().toString() == name &&
                !shown.index(index, 2, view->rootIndex()).data().toString().isEmpty()) {
                return index;
            }
        }
        return -1;
    };
    const QFontMetrics metrics(view->font());
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    for (const auto& [name, type] : {std::pair{QStringLiteral("相册"), QStringLiteral("文件夹")},
                                     std::pair{QStringLiteral("clip.mp4"), QStringLiteral("MPEG-4 视频")},
                                     std::pair{QStringLiteral("shot.png"), QStringLiteral("PNG 图像")}}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(turnUntil([&] { return row(name) >= 0; }));
        const QModelIndex typeCell = shown.index(row(name), 2, view->rootIndex());
        const QModelIndex dateCell = shown.index(row(name), 3, view->rootIndex());
        EXPECT_EQ(typeCell.data().toString().toStdString(), type.toStdString());
        const QDateTime modified =
            QFileInfo(QString::fromStdString((folder.path() / name.toStdString()).string())).lastModified();
        EXPECT_EQ(dateCell.data().toString().toStdString(),
                  chinese.toString(modified, QLocale::ShortFormat).toStdString());
        for (const QModelIndex& cell : {typeCell, dateCell}) {
            EXPECT_LT(metrics.horizontalAdvance(cell.data().toString()), view->header()->sectionSize(cell.column()))
                << cell.data().toString().toStdString();
        }
    }
    // Every column shows without scrolling sideways.
    EXPECT_LE(view->header()->length(), view->viewport()->width());
    dialog->reject();
    settle();
}

// Qt's file model asks about every file it lists on the main thread, but the shared MIME
// database that names a file's type lives in files: the types are looked up off the main
// thread. Until a lookup answers, a listed file shows no type; once it answers, the file
// shows its type.
TEST_F(QtFileDialogsTest, TypesAreLookedUpOffTheMainThreadAndShownOnceKnown) {
    touch(folder.path() / "notes.txt");
    // The lookups wait until the test lets them go, then run on a thread of their own.
    struct HeldLookups {
        bool released = false;
        std::vector<std::function<void()>> held;
        void run(std::function<void()> job) {
            if (released) {
                std::thread(std::move(job)).join();
            } else {
                held.push_back(std::move(job));
            }
        }
        void letGo() {
            released = true;
            for (std::function<void()>& job : std::exchange(held, {})) {
                run(std::move(job));
            }
        }
    } lookups;
    QtFileDialogs heldDialogs([this] { return downloads.path(); },
                              [&lookups](std::function<void()> job) { lookups.run(std::move(job)); });
    const DetailView opened = openInDetailView({"文本", {"txt"}}, heldDialogs);
    ASSERT_NE(opened.view, nullptr);
    QFileDialog* dialog = opened.dialog;
    QTreeView* view = opened.view;
    const auto typeShown = [&]() -> std::optional<QString> {
        const QAbstractItemModel& shown = *view->model();
        for (int row = 0; row < shown.rowCount(view->rootIndex()); ++row) {
            if (shown.index(row, 0, view->rootIndex()).data().toString() == QStringLiteral("notes.txt")) {
                return shown.index(row, 2, view->rootIndex()).data().toString();
            }
        }
        return std::nullopt;
    };
    EXPECT_TRUE(turnUntil([&] { return typeShown().has_value() && !lookups.held.empty(); }));
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(typeShown().value_or(QStringLiteral("not listed")).toStdString(), "");
    lookups.letGo();
    EXPECT_TRUE(turnUntil([&] { return typeShown() == QStringLiteral("纯文本文档"); }))
        << typeShown().value_or(QStringLiteral("not listed")).toStdString();
    dialog->reject();
    settle();
}

// Qt's model shows a file only once it learns more of it than the file system's bare
// details; the dialog names files' types later, so a folder of files alone would show
// them only whenever something else made the model sort that folder again. Every file
// shows as soon as its folder has been read, and so does a file saved into the folder
// while the dialog shows it.
TEST_F(QtFileDialogsTest, FilesAreListedAsSoonAsTheirFolderIsRead) {
    touch(folder.path() / "notes.txt");
    const DetailView opened = openInDetailView({"文本", {"txt"}});
    ASSERT_NE(opened.view, nullptr);
    auto* model = opened.dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // The names listed in the folder each time the model has read it.
    const QString shownFolder = QString::fromStdString(folder.path().string());
    std::vector<std::string> listedWhenRead;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, opened.dialog, [&](const QString& path) {
        if (path != shownFolder) {
            return;
        }
        const QModelIndex parent = model->index(path);
        QStringList listed;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            listed << model->index(row, 0, parent).data().toString();
        }
        listed.sort();
        listedWhenRead.push_back(listed.join(QLatin1Char(' ')).toStdString());
    });
    ASSERT_TRUE(turnUntil([&] { return !listedWhenRead.empty(); }));
    EXPECT_EQ(listedWhenRead.front(), "notes.txt");

    const std::size_t readBefore = listedWhenRead.size();
    touch(folder.path() / "todo.txt");
    ASSERT_TRUE(turnUntil([&] { return listedWhenRead.size() > readBefore; }));
    EXPECT_EQ(listedWhenRead.back(), "notes.txt todo.txt");
    opened.dialog->reject();
    settle();
}

TEST_F(QtFileDialogsTest, SaveStartsInDownloadsAndAnswersNothingWhenCancelled) {
    std::vector<std::optional<fs::path>> answers;
    const auto handle = dialogs.save(saveRequest(DialogModality::windowModal(parent), std::nullopt),
                                     [&](std::optional<fs::path> path) { answers.push_back(std::move(path)); });
    QFileDialog* dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(downloads.path().string()));
    dialog->reject();
    settle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front(), std::nullopt);
}

TEST_F(QtFileDialogsTest, AStartFolderThatIsNotThereStartsInTheNearestFolderAboveIt) {
    const auto handle = dialogs.save(
        saveRequest(DialogModality::windowModal(parent), folder.path() / "Videos" / "Tavrilune"), [](auto) {});
    QFileDialog* dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(folder.path().string()));
    dialog->reject();
    settle();
}

TEST_F(QtFileDialogsTest, ReplacingAFileIsAnsweredOnlyOnceTheUserAgrees) {
    touch(folder.path() / "old.png");
    std::vector<std::optional<fs::path>> answers;
    const auto handle = dialogs.save(saveRequest(DialogModality::windowModal(parent), folder.path()),
                                     [&](std::optional<fs::path> path) { answers.push_back(std::move(path)); });
    QFileDialog* dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);

    chooseName(*dialog, QStringLiteral("old"));
    auto* question = dialog->findChild<QMessageBox*>();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    question->button(QMessageBox::No)->click();
    settle();
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(dialog->isVisible());

    chooseName(*dialog, QStringLiteral("old"));
    question = dialog->findChild<QMessageBox*>();
    ASSERT_NE(question, nullptr);
    question->button(QMessageBox::Yes)->click();
    settle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front(), folder.path() / "old.png");
}

TEST_F(QtFileDialogsTest, AWildcardNameFiltersTheListAndSavesNothing) {
    std::vector<std::optional<fs::path>> answers;
    const auto handle = dialogs.save(saveRequest(DialogModality::windowModal(parent), folder.path()),
                                     [&](std::optional<fs::path> path) { answers.push_back(std::move(path)); });
    QFileDialog* dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    const QStringList ownTypes = dialog->nameFilters();
    for (const QString& pattern : {QStringLiteral("*"), QStringLiteral("图?.png")}) {
        chooseName(*dialog, pattern);
        settle();
        EXPECT_TRUE(answers.empty()) << pattern.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        // The pattern lists the files; the request's own types stay to pick again.
        EXPECT_EQ(dialog->nameFilters(), QStringList{pattern} + ownTypes);
        EXPECT_EQ(dialog->selectedNameFilter(), pattern);
    }
    chooseName(*dialog, QStringLiteral("拼图"));
    settle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front(), folder.path() / "拼图.png");
    EXPECT_FALSE(fs::exists(folder.path() / "*.png"));
}

TEST_F(QtFileDialogsTest, ARejectedHandleClosesTheDialogWithoutAnAnswer) {
    int answers = 0;
    const auto handle = dialogs.save(saveRequest(DialogModality::freeStanding(), folder.path()),
                                     [&](std::optional<fs::path>) { ++answers; });
    ASSERT_NE(shownDialog<QFileDialog>(), nullptr);
    handle->reject();
    settle();
    EXPECT_EQ(shownDialog<QFileDialog>(), nullptr);
    handle->reject();
    EXPECT_EQ(answers, 0);
}

// Qt closes every window when the program is asked to end, before its event loop stops: a
// dialog closed so was cancelled by nobody, and whoever waits for it must not hear a cancel.
TEST_F(QtFileDialogsTest, TheEndOfTheProgramClosesADialogWithoutAnAnswerAndALaterCancelStillAnswers) {
    std::vector<std::optional<fs::path>> answers;
    const auto handle = dialogs.save(saveRequest(DialogModality::freeStanding(), folder.path()),
                                     [&](std::optional<fs::path> path) { answers.push_back(std::move(path)); });
    ASSERT_NE(shownDialog<QFileDialog>(), nullptr);
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    settle();
    EXPECT_EQ(shownDialog<QFileDialog>(), nullptr);
    EXPECT_TRUE(answers.empty());

    // A program that goes on (a window refused to close) hears its user again.
    const auto next = dialogs.save(saveRequest(DialogModality::freeStanding(), folder.path()),
                                   [&](std::optional<fs::path> path) { answers.push_back(std::move(path)); });
    QFileDialog* dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    settle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front(), std::nullopt);
}

TEST_F(QtFileDialogsTest, OpenFilesAndChooseFolderAnswerWhatWasChosen) {
    touch(folder.path() / "a.png");
    touch(folder.path() / "b.jpg");
    std::vector<fs::path> files;
    const auto open =
        dialogs.openFiles(OpenFilesRequest{"选择图片", FileTypeFilter{"图片", {"png", "jpg"}}, true, &parent},
                          [&](std::vector<fs::path> chosen) { files = std::move(chosen); });
    QFileDialog* dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    dialog->setDirectory(QString::fromStdString(folder.path().string()));
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"a.png\" \"b.jpg\""));
    pressAccept(*dialog);
    settle();
    EXPECT_EQ(files, (std::vector<fs::path>{folder.path() / "a.png", folder.path() / "b.jpg"}));

    std::optional<fs::path> chosenFolder;
    const auto choose = dialogs.chooseFolder(ChooseFolderRequest{"选择文件夹", "选择", "", folder.path(), &parent},
                                             [&](std::optional<fs::path> path) { chosenFolder = std::move(path); });
    dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("选择"));
    pressAccept(*dialog);
    settle();
    EXPECT_EQ(chosenFolder, folder.path());
}

TEST_F(QtFileDialogsTest, TheColourDialogAnswersTheColourWithItsOpacity) {
    QtColorDialogs colors;
    std::vector<std::optional<QColor>> answers;
    const auto handle = colors.chooseColor(ColorRequest{"边框颜色", QColor(255, 0, 0), &parent},
                                           [&](std::optional<QColor> color) { answers.push_back(color); });
    auto* dialog = shownDialog<QColorDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->currentColor(), QColor(255, 0, 0));
    dialog->setCurrentColor(QColor(10, 20, 30, 40));
    pressAccept(*dialog);
    settle();

    const auto cancelled = colors.chooseColor(ColorRequest{"边框颜色", QColor(255, 0, 0), &parent},
                                              [&](std::optional<QColor> color) { answers.push_back(color); });
    dialog = shownDialog<QColorDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    settle();
    EXPECT_EQ(answers, (std::vector<std::optional<QColor>>{QColor(10, 20, 30, 40), std::nullopt}));
}

TEST_F(QtFileDialogsTest, TheClearQuestionAnswersTheOptionOnlyWhenConfirmed) {
    QtClearHistoryPrompter prompter;
    const ClearHistoryQuestion question{
        "清空剪贴板历史？", "当前共 3 条记录。", "同时删除收藏项", true, "清空", "取消", &parent};
    std::vector<std::optional<bool>> answers;
    const auto confirmed = prompter.ask(question, [&](std::optional<bool> answer) { answers.push_back(answer); });
    auto* box = shownDialog<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->text(), QStringLiteral("清空剪贴板历史？"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("当前共 3 条记录。"));
    ASSERT_NE(box->checkBox(), nullptr);
    EXPECT_EQ(box->checkBox()->text(), QStringLiteral("同时删除收藏项"));
    EXPECT_FALSE(box->checkBox()->isChecked());
    ASSERT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("取消")) << "Return never clears by accident";
    EXPECT_TRUE(answers.empty()) << "answered later, never inside the call";
    box->checkBox()->setChecked(true);
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("清空")) {
            button->click();
        }
    }
    settle();

    ClearHistoryQuestion locked = question;
    locked.checkboxEnabled = false;
    const auto cancelled = prompter.ask(locked, [&](std::optional<bool> answer) { answers.push_back(answer); });
    box = shownDialog<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->checkBox()->isEnabled());
    box->defaultButton()->click();
    settle();
    EXPECT_EQ(answers, (std::vector<std::optional<bool>>{true, std::nullopt}));
}

} // namespace
} // namespace tavrilune::testing
