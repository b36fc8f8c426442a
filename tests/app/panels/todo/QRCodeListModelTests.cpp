#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWindow>
#include <gtest/gtest.h>

#include "core/clipboard/PasteboardTypes.h"
#include "tests/app/panels/todo/TodoPanelTestSupport.h"
#include "tests/support/ListChanges.h"
#include "tests/support/UmaskScope.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

ClipboardRecord source(std::uint64_t n) { return textRecord(n, 0); }

// The QR code list over a store holding codes made the way the history makes them.
class QRCodeListModelTest : public TodoPanelFixture {
protected:
    ~QRCodeListModelTest() override { list.reset(); }

    // Codes "code 1" … "code <count>", made in that order: the last one is listed first.
    void makeCodes(int count) {
        for (int n = 1; n <= count; ++n) {
            state->createQRCode(source(static_cast<std::uint64_t>(n)), "code " + std::to_string(n));
        }
    }

    QRCodeListModel& makeList() {
        list = std::make_unique<QRCodeListModel>(qrDependencies(), QRCodeListModel::Callbacks{[this](bool presenting) {
                                                     dialogStates.push_back(presenting);
                                                 }});
        return *list;
    }

    QString idOf(std::size_t index) const {
        return QString::fromStdString(list->shownCodes().at(index).id.uuidString());
    }

    std::vector<std::string> shownContents() const {
        std::vector<std::string> contents;
        for (const QRCodeRecord& code : list->shownCodes()) {
            contents.push_back(code.content);
        }
        return contents;
    }

    std::string message() const { return list->banner()->message().toStdString(); }

    // The PNG bytes the clipboard was last given.
    std::optional<std::string> copiedPNG() const { return pasteboard->lastWritten(PasteboardTypes::png); }

    std::vector<bool> dialogStates;
    std::unique_ptr<QRCodeListModel> list;
};

TEST_F(QRCodeListModelTest, ShowsTheFiftyNewestAndTheFiftyFirstOnceOneGoes) {
    makeCodes(60);
    makeList();
    ASSERT_EQ(list->rowCount(), 50);
    EXPECT_EQ(shownContents().front(), "code 60");
    EXPECT_EQ(shownContents().back(), "code 11");

    ListChanges changes(*list);
    list->deleteCode(idOf(3));
    EXPECT_EQ(list->rowCount(), 50);
    EXPECT_EQ(shownContents().back(), "code 10");
    EXPECT_EQ(changes.events, (std::vector<std::string>{"remove 3-3", "insert 49-49"}));

    list->undoDeletion();
    EXPECT_EQ(shownContents().at(3), "code 57");
    EXPECT_EQ(shownContents().back(), "code 11");
}

TEST_F(QRCodeListModelTest, ACardShowsTheContentTheTimeAndItsAccessibleName) {
    clock->setNow(shanghai.date({2024, 1, 5, 14, 3, 59, 0}));
    makeCodes(1);
    makeList();
    const QModelIndex card = list->index(0);
    EXPECT_EQ(list->data(card, QRCodeListModel::contentRole).toString(), QStringLiteral("code 1"));
    EXPECT_EQ(list->data(card, QRCodeListModel::createdTextRole).toString(), QStringLiteral("2024年1月5日 14:03"));
    EXPECT_EQ(list->data(card, QRCodeListModel::accessibleNameRole).toString(), QStringLiteral("二维码，code 1"));
    EXPECT_EQ(list->data(card, QRCodeListModel::imagePathRole).toString(),
              QString::fromStdString(state->qrCodes().front().imagePath));
}

TEST_F(QRCodeListModelTest, CopyPutsTheExactBytesOnTheClipboardOrSaysItFailed) {
    makeCodes(1);
    makeList();
    const std::string png = readBytes(state->qrCodes().front().imagePath);

    list->copy(idOf(0));
    EXPECT_EQ(copiedPNG(), png);
    EXPECT_EQ(message(), "二维码图片已复制");
    EXPECT_EQ(list->banner()->tint(), QStringLiteral("success"));

    pasteboard->refusesWrites = true;
    list->copy(idOf(0));
    EXPECT_EQ(message(), "二维码图片复制失败，请重试");
    EXPECT_EQ(list->banner()->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(list->banner()->tint(), QStringLiteral("danger"));
    scheduler->advance(4);
    EXPECT_FALSE(list->feedback());
}

TEST_F(QRCodeListModelTest, AMissingPictureIsReportedByEveryFileCommandWithoutDialogOrFileManager) {
    makeCodes(1);
    makeList();
    fs::remove(state->qrCodes().front().imagePath);
    const std::size_t writes = pasteboard->writes.size();
    for (const auto& command : {&QRCodeListModel::copy, &QRCodeListModel::exportCode, &QRCodeListModel::reveal}) {
        list->dismissFeedback();
        (list.get()->*command)(idOf(0));
        EXPECT_EQ(message(), "二维码图片文件不存在");
    }
    EXPECT_EQ(pasteboard->writes.size(), writes);
    EXPECT_TRUE(dialogs->saves.empty());
    EXPECT_TRUE(reveals->revealed.empty());
    EXPECT_TRUE(dialogStates.empty());
}

TEST_F(QRCodeListModelTest, RevealShowsThePictureInTheFileManagerAndSaysSoOnlyWhenNoneCould) {
    makeCodes(1);
    makeList();
    list->reveal(idOf(0));
    EXPECT_EQ(reveals->revealed, std::vector<fs::path>{state->qrCodes().front().imagePath});
    reveals->answer();
    EXPECT_FALSE(list->feedback());

    list->reveal(idOf(0));
    reveals->answer("xdg-open exit=3");
    EXPECT_EQ(list->feedback(), QRCodeListFeedback::revealFailed);
    EXPECT_EQ(message(), "没有文件管理器能显示二维码图片，可用“另存为 PNG”保存一份");
}

TEST_F(QRCodeListModelTest, ExportProposesTheIdsFirstGroupOverThePanelsWindow) {
    const fs::path picture = support / "QRCodes" / "1A2B3C4D-5E6F-4A0B-8C0D-0E0F10111213.png";
    writeBytes(picture, onePixelPNG());
    PersistenceSnapshot snapshot;
    snapshot.qrCodes.push_back(QRCodeRecord{*Uuid::fromString("1a2b3c4d-5e6f-4a0b-8c0d-0e0f10111213"), "内容",
                                            picture.string(), std::nullopt, at(0)});
    AppStateTestAccess::publishSnapshot(*state, snapshot);
    makeList();
    QWindow panel;
    list->setDialogParent(&panel);

    list->exportCode(idOf(0));
    ASSERT_EQ(dialogs->saves.size(), 1u);
    const SaveFileRequest& request = dialogs->saves.front().request;
    EXPECT_EQ(request.proposedName, "Tavrilune-QRCode-1A2B3C4D.png");
    EXPECT_EQ(request.filter.suffixes, std::vector<std::string>{"png"});
    EXPECT_EQ(request.defaultSuffix, "png");
    EXPECT_EQ(request.startFolder, std::nullopt);
    EXPECT_EQ(request.modality.kind, DialogModality::Kind::windowModal);
    EXPECT_EQ(request.modality.window, &panel);
    EXPECT_TRUE(list->isPresentingDialog());

    // A second export waits for the open dialog.
    list->exportCode(idOf(0));
    EXPECT_EQ(dialogs->saves.size(), 1u);

    dialogs->saves.front().answer(std::optional<fs::path>());
    EXPECT_FALSE(list->feedback());
    EXPECT_FALSE(list->isPresentingDialog());
    EXPECT_EQ(dialogStates, (std::vector<bool>{true, false}));
}

TEST_F(QRCodeListModelTest, ExportWritesAnIdenticalCopyAsTheUmaskAllowsOrNothingAtAll) {
    const UmaskScope umask(027);
    makeCodes(1);
    makeList();
    const std::string png = readBytes(state->qrCodes().front().imagePath);
    const fs::path target = folder.path() / "导出" / "code.png";
    fs::create_directories(target.parent_path());

    list->exportCode(idOf(0));
    dialogs->saves.back().answer(std::optional<fs::path>(target));
    EXPECT_EQ(message(), "二维码已导出");
    EXPECT_EQ(readBytes(target), png);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    const fs::path refused = folder.path() / "导出" / "refused.png";
    faults->failCall("writeUserFile", 1, ENOSPC);
    list->exportCode(idOf(0));
    dialogs->saves.back().answer(std::optional<fs::path>(refused));
    EXPECT_EQ(message(), "导出失败，请检查目标位置");
    EXPECT_EQ(list->banner()->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_FALSE(fs::exists(refused));
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);

    // The picture went away while the dialog was open.
    list->exportCode(idOf(0));
    fs::remove(state->qrCodes().front().imagePath);
    list->dismissFeedback();
    dialogs->saves.back().answer(std::optional<fs::path>(refused));
    EXPECT_EQ(message(), "导出失败，请检查目标位置");
    EXPECT_FALSE(fs::exists(refused));
}

TEST_F(QRCodeListModelTest, GoingAwayClosesAnOpenDialogUnanswered) {
    makeCodes(1);
    makeList();
    list->exportCode(idOf(0));
    list.reset();
    EXPECT_TRUE(dialogs->saves.front().wasRejected);
}

TEST_F(QRCodeListModelTest, DeletionOffersUndoForFiveSecondsAndUndoRestoresTheCardInPlace) {
    makeCodes(3);
    makeList();
    const QRCodeRecord middle = list->shownCodes().at(1);

    list->deleteCode(idOf(1));
    EXPECT_EQ(shownContents(), (std::vector<std::string>{"code 3", "code 1"}));
    EXPECT_EQ(message(), "二维码已删除");
    EXPECT_EQ(list->banner()->actionTitle(), QStringLiteral("撤销"));
    EXPECT_EQ(list->banner()->symbol(), QStringLiteral("trash.fill"));
    scheduler->advance(4.9);
    EXPECT_EQ(list->feedback(), QRCodeListFeedback::qrDeleted);

    list->undoDeletion();
    EXPECT_FALSE(list->feedback());
    EXPECT_EQ(list->shownCodes().at(1), middle);

    list->deleteCode(idOf(1));
    scheduler->advance(5);
    EXPECT_FALSE(list->feedback());
    list->undoDeletion();
    EXPECT_EQ(message(), "数据库保存失败，操作已回滚");
    EXPECT_EQ(list->rowCount(), 2);
}

TEST_F(QRCodeListModelTest, ARefusedDeletionKeepsTheCard) {
    makeCodes(2);
    makeList();
    AppStateTestAccess::blockWrites(*state);
    list->deleteCode(idOf(0));
    EXPECT_EQ(message(), "数据库保存失败，操作已回滚");
    EXPECT_EQ(list->rowCount(), 2);
}

TEST_F(QRCodeListModelTest, EachBannerIsClearedByItsOwnKindsTimerOnly) {
    makeCodes(1);
    makeList();
    const fs::path target = folder.path() / "code.png";

    // An export two seconds after a copy keeps its banner a full four seconds.
    list->copy(idOf(0));
    scheduler->advance(2);
    list->exportCode(idOf(0));
    dialogs->saves.back().answer(std::optional<fs::path>(target));
    scheduler->advance(2);
    EXPECT_EQ(list->feedback(), QRCodeListFeedback::qrExported);
    scheduler->advance(1.9);
    EXPECT_EQ(list->feedback(), QRCodeListFeedback::qrExported);
    scheduler->advance(0.1);
    EXPECT_FALSE(list->feedback());

    // Two copies two seconds apart: the first one's timer ends the second banner.
    list->copy(idOf(0));
    scheduler->advance(2);
    list->copy(idOf(0));
    scheduler->advance(1.9);
    EXPECT_EQ(list->feedback(), QRCodeListFeedback::qrCopied);
    scheduler->advance(0.1);
    EXPECT_FALSE(list->feedback());

    list->copy(idOf(0));
    list->dismissFeedback();
    EXPECT_FALSE(list->feedback());
}

} // namespace
} // namespace tavrilune::testing
