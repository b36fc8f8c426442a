#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "core/history/ClipboardGroupColors.h"
#include "tests/app/panels/history/FolderPopoverTestSupport.h"

namespace tavrilune {
namespace {

using testing::textRecords;
using testing::uuid;

// The folder popover, the two forms and the delete dialog drawn in every theme, kept for
// people to look at, with a few pixels checked against the theme's colours.
class HistoryPopoverRenderTest : public testing::HistoryViewFixture, public ::testing::WithParamInterface<AppTheme> {
protected:
    void SetUp() override {
        useTheme(GetParam());
        start(textRecords(6));
    }

    QString name(const char* view) const {
        return QStringLiteral("history-%1-%2").arg(QLatin1String(view), QLatin1String(rawValue(GetParam()).data()));
    }

    static QColor palette(ThemeColor ThemePalette::*member, double opacity = 1) {
        return PanelDesign::toQColor((PanelTheme::current().palette.*member).opacity(opacity));
    }

    static QPoint centreOf(QQuickItem& item) {
        return item.mapToScene(QPointF(item.width() / 2, item.height() / 2)).toPoint();
    }

    QQuickItem* showPanel(const char* file, QSize size) {
        QQuickItem* panel = show(file, {{"model", QVariant::fromValue(model.get())}}, size);
        if (panel) {
            panel->setSize(size);
        }
        return panel;
    }
};

TEST_P(HistoryPopoverRenderTest, FolderPopover) {
    ClipboardGroup folder = *createFolder("设计稿", {uuid(1), uuid(2), uuid(3), uuid(4), uuid(5), uuid(6)});
    model->openFolder(folder.id);
    settle();
    model->folderGrid().setSelectedRecordID(uuid(2));
    QQuickItem* frame = showPopover(summaryOf(folder.id));
    ASSERT_NE(frame, nullptr);
    frame->setSize(QSizeF(frame->implicitWidth(), frame->implicitHeight()));
    const QImage image = grab(*frame);
    test::keepRender(image, name("folderPopover"));

    EXPECT_TRUE(test::near(image.pixelColor(centreOf(*child(*frame, "folderDot"))),
                           PanelDesign::toQColor(ClipboardGroupColors::color(folder.colorIndex)), 8));
    // The arrow under the popover, just below the body, is the elevated colour.
    QQuickItem* body = child(*frame, "popoverBody");
    const QPoint arrow(static_cast<int>(frame->width() / 2), static_cast<int>(body->height()) + 2);
    EXPECT_TRUE(test::near(image.pixelColor(arrow), palette(&ThemePalette::bgElevated), 6))
        << image.pixelColor(arrow).name().toStdString();
}

// A name of Chinese and Latin words that the header has room for is shown whole.
TEST_P(HistoryPopoverRenderTest, AFolderNameWithRoomToSpareIsShownWhole) {
    ClipboardGroup folder = *createFolder("工作资料 Work", {uuid(1), uuid(2)});
    model->openFolder(folder.id);
    settle();
    QQuickItem* frame = showPopover(summaryOf(folder.id));
    ASSERT_NE(frame, nullptr);
    frame->setSize(QSizeF(frame->implicitWidth(), frame->implicitHeight()));
    test::keepRender(grab(*frame), name("folderPopover-long-name"));
    QQuickItem* shownName = child(*frame, "folderName");
    EXPECT_FALSE(shownName->property("truncated").toBool())
        << shownName->width() << " of " << shownName->implicitWidth();
}

TEST_P(HistoryPopoverRenderTest, FolderEditor) {
    model->beginNewGroup({uuid(1), uuid(2), uuid(3)});
    model->setGroupDraftColorIndex(10);
    QQuickItem* editor = showPanel("GroupEditorPanel.qml", {380, 200});
    ASSERT_NE(editor, nullptr);
    const QImage image = grab(*editor);
    test::keepRender(image, name("folderEditor"));

    QQuickItem* swatch = child(*editor, "swatch2");
    const QPoint centre = centreOf(*swatch);
    EXPECT_TRUE(test::near(image.pixelColor(centre), PanelDesign::toQColor(ClipboardGroupColors::all()[2]), 6));
    // The ring: 2 points wide, 3 outside the swatch.
    const QColor ring = image.pixelColor(centre + QPoint(0, -11));
    EXPECT_TRUE(test::nearerTo(ring,
                               test::over(palette(&ThemePalette::textPrimary, 0.9), palette(&ThemePalette::bgElevated)),
                               palette(&ThemePalette::bgElevated)));
    EXPECT_TRUE(test::near(image.pixelColor(centreOf(*child(*editor, "swatch3")) + QPoint(0, -11)),
                           palette(&ThemePalette::bgElevated), 6))
        << "no ring round the others";
}

TEST_P(HistoryPopoverRenderTest, Inspector) {
    model->openInspector(HistoryInspectorMode::todo());
    model->setHasDueDate(true);
    QQuickItem* inspector = showPanel("HistoryFormsPanel.qml", {480, 200});
    ASSERT_NE(inspector, nullptr);
    test::keepRender(grab(*inspector), name("forms-todo"));

    model->openInspector(HistoryInspectorMode::qrCode());
    model->setQRContent("");
    model->generateQRCodeFromSelection();
    QCoreApplication::processEvents();
    const QImage image = grab(*inspector);
    test::keepRender(image, name("forms-qr"));
    QQuickItem* error = child(*inspector, "qrError");
    ASSERT_TRUE(error->isVisible());
    // The warning sign at the start of the error line is drawn in the danger colour.
    const QPoint symbol = error->mapToScene(QPointF(6.5, error->height() / 2)).toPoint();
    EXPECT_TRUE(
        test::nearerTo(image.pixelColor(symbol), palette(&ThemePalette::danger), palette(&ThemePalette::bgElevated)));
}

TEST_P(HistoryPopoverRenderTest, DeleteDialog) {
    model->setSelectedFilter(HistoryFilter::image);
    settle();
    model->requestDeleteConfirmation();
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Tavrilune.Design
import Tavrilune.History

Rectangle {
    id: root
    required property HistoryPanelViewModel model
    width: 480; height: 245
    color: "white"
    HistoryDeleteConfirmationScrim {
        HistoryDeleteConfirmationDialog {
            objectName: "dialog"
            dialog: HistoryDeleteDialogModel { panelModel: root.model }
        }
    }
}
)",
                      QUrl("qrc:/tests/DeleteDialogRender.qml"));
    auto window = std::make_unique<QQuickWindow>();
    window->resize(480, 245);
    auto* scene =
        qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"model", QVariant::fromValue(model.get())}}));
    ASSERT_NE(scene, nullptr) << component.errorString().toStdString();
    scene->setParent(window.get());
    scene->setParentItem(window->contentItem());
    window->show();
    windows.push_back(std::move(window));
    settle();
    const QImage image = grab(*scene);
    test::keepRender(image, name("deleteDialog"));

    EXPECT_TRUE(test::near(image.pixelColor(3, 3), test::over(QColor(0, 0, 0, 71), Qt::white), 3)) << "the dim";
    QQuickItem* cancel = child(*scene, "cancelButton");
    EXPECT_TRUE(cancel->property("isFocused").toBool()) << "nothing to delete";
    // The focus ring, 3 points outside the cancel button, in the accent.
    const QPoint ring = cancel->mapToScene(QPointF(cancel->width() / 2, -2)).toPoint();
    EXPECT_TRUE(
        test::nearerTo(image.pixelColor(ring), palette(&ThemePalette::accent), palette(&ThemePalette::bgElevated)));
    QQuickItem* remove = child(*scene, "deleteButton");
    const QColor fill = image.pixelColor(remove->mapToScene(QPointF(4, remove->height() / 2)).toPoint());
    QColor faded = palette(&ThemePalette::danger);
    faded.setAlphaF(faded.alphaF() * 0.45);
    const QColor behind = image.pixelColor(remove->mapToScene(QPointF(4, -5)).toPoint());
    EXPECT_TRUE(test::near(fill, test::over(faded, behind), 8))
        << "a disabled delete button keeps its colour, faded: " << fill.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Themes, HistoryPopoverRenderTest,
                         ::testing::Values(AppTheme::ink, AppTheme::paper, AppTheme::blueprint, AppTheme::glass,
                                           AppTheme::pixel, AppTheme::brutalism),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

} // namespace
} // namespace tavrilune
