// The recording HUD over a controller of doubles, in a light and a dark theme, kept in
// build/test-renders/ with probes of its capsule, stop button and ring.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include "app/capture/overlay/QtRecordingChrome.h"
#include "app/capture/overlay/RecordChromePainting.h"
#include "app/capture/overlay/RecordSessionHUDViewModel.h"
#include "app/panels/design/AppToolTip.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/WidgetPalette.h"
#include "app/platform/fake/FakePanelWindowSystem.h"
#include "tests/app/capture/session/RecordingFixture.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune {
namespace {

using HUDModel = RecordSessionHUDViewModel;
using test::at;
using test::near;
using testing::Recorder;

// The HUD panel's picture over a mid-grey desktop.
QImage grabOverGrey(QQuickWindow& window) {
    window.setColor(QColor(128, 128, 128));
    return window.grabWindow().convertToFormat(QImage::Format_ARGB32);
}

class RecordHUDRenders : public test::ThemedControlTest {
protected:
    // The HUD as the recording chrome makes it, after `prepare` put the controller in a state.
    QImage render(Recorder& recorder, const QString& state) {
        QtRecordingChrome chrome(windows_, {}, nullptr);
        chrome.setController(recorder.controller.get());
        std::unique_ptr<QWindow> panel = chrome.showRecordHUD({100, 100, 400, 76});
        auto* window = dynamic_cast<QQuickWindow*>(panel.get());
        EXPECT_NE(window, nullptr);
        if (window == nullptr) {
            return {};
        }
        QQuickItem& root = *window->contentItem()->childItems().front();
        capsule_ = test::rectOf(root, "capsule");
        stop_ =
            test::item(root, "stop") && test::item(root, "stop")->isVisible() ? test::rectOf(root, "stop") : QRectF();
        ring_ = test::rectOf(root, "ring");
        status_ = test::child(root, "status")->property("text").toString();
        const QImage image = grabOverGrey(*window);
        keep(image, QStringLiteral("record-hud-") + state);
        return image;
    }

    std::shared_ptr<FakePanelWindowSystem> windows_ = std::make_shared<FakePanelWindowSystem>();
    QRectF capsule_;
    QRectF stop_;
    QRectF ring_;
    QString status_;
};

TEST_P(RecordHUDRenders, ShowsEachPhaseOfARecording) {
    const QColor fill = test::over(QColor::fromRgbF(0.12f, 0.13f, 0.16f, 0.96f), QColor(128, 128, 128));
    const QColor red = HUDModel::red();

    Recorder annotating;
    annotating.annotate({100, 100, 400, 300});
    const QImage before = render(annotating, QStringLiteral("annotating"));
    EXPECT_EQ(status_, QStringLiteral("录屏"));
    EXPECT_TRUE(near(at(before, capsule_.topLeft() + QPointF(capsule_.height() / 2, 6)), fill, 4));
    EXPECT_TRUE(stop_.isEmpty());

    Recorder countdown;
    ScreenRecordSettings counting = Recorder::settings(true);
    countdown.record(counting);
    render(countdown, QStringLiteral("countdown"));
    EXPECT_EQ(status_, QStringLiteral("准备中 · 3"));

    Recorder recording;
    ScreenRecordSettings hundred = Recorder::settings();
    hundred.durationSeconds = 100;
    recording.record(hundred);
    recording.script->starts[0].onProgress(42, 58);
    const QImage running = render(recording, QStringLiteral("recording"));
    EXPECT_EQ(status_, QStringLiteral("42s / 1:40"));
    ASSERT_FALSE(stop_.isEmpty());
    EXPECT_TRUE(
        near(at(running, stop_.center() + QPointF(0, stop_.height() / 2 - 3)), palette(&ThemePalette::accent), 4));
    // The arc starts at the top and runs clockwise: 42 % covers the right, not the left.
    const QPointF centre = ring_.center();
    EXPECT_TRUE(near(at(running, centre + QPointF(0, -6.75)), red, 60));
    EXPECT_TRUE(near(at(running, centre + QPointF(6.75, 0)), red, 60));
    EXPECT_FALSE(near(at(running, centre + QPointF(-6.75, 0)), red, 60));

    Recorder exporting;
    exporting.record(Recorder::settings());
    // 1 MiB of this is 42 % of it: the first chunk of a copy reports 42 %.
    const std::filesystem::path movie = exporting.temporaryMP4();
    exporting.posix->writeAtomically(movie, std::string(2496000, 'm'), 0600);
    exporting.files->failCall("moveReplacing", 1, EXDEV);
    exporting.script->finish({movie, std::nullopt, std::nullopt, std::nullopt});
    for (auto& job : std::exchange(exporting.detached, {})) {
        job();
    }
    ASSERT_TRUE(exporting.executor->runOne());
    render(exporting, QStringLiteral("exporting"));
    EXPECT_EQ(status_, QStringLiteral("正在保存视频… 42%"));
    EXPECT_TRUE(stop_.isEmpty());
    exporting.settle();
}

// The HUD's window is far smaller than its tips: each shows whole in a window of its
// own, on the screen and off its button, and goes with a press and with the HUD.
TEST_P(RecordHUDRenders, TheButtonsTipsShowWholeOutsideTheHUDAndGoWithAPress) {
    Recorder recording;
    recording.record(Recorder::settings());
    recording.script->starts[0].onProgress(1, 99);
    QtRecordingChrome chrome(windows_, {}, nullptr);
    chrome.setController(recording.controller.get());
    std::unique_ptr<QWindow> panel = chrome.showRecordHUD({100, 100, 400, 76});
    auto* window = dynamic_cast<QQuickWindow*>(panel.get());
    ASSERT_NE(window, nullptr);
    QQuickItem& root = *window->contentItem()->childItems().front();
    ToolTipWindow& tip = ToolTipWindow::shared();
    const QPalette colours = WidgetPalette::of(PanelTheme::current());

    struct Case {
        const char* button;
        QString text;
    };
    for (const Case& c :
         {Case{"stop", QStringLiteral("提前结束并导出（空格）")}, Case{"cancel", QStringLiteral("取消（Esc）")}}) {
        SCOPED_TRACE(c.button);
        QQuickItem* button = test::item(root, c.button);
        ASSERT_TRUE(button && button->isVisible());
        QObject* attached = test::toolTipOf(*button);
        ASSERT_TRUE(attached);
        const QRectF local = test::rectOf(*button);
        // The offscreen HUD delivers no hover: the button asks for its tip as its hover would.
        attached->setProperty("visible", true);
        ASSERT_TRUE(attached->property("shown").toBool());
        EXPECT_EQ(tip.text(), c.text);
        const QRect frame = tip.geometry();
        const QRect control(window->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
        EXPECT_TRUE(window->screen()->availableGeometry().contains(frame));
        EXPECT_FALSE(frame.intersects(control));
        EXPECT_GE(frame.width(), QFontMetrics(QGuiApplication::font()).horizontalAdvance(c.text) + 15)
            << "the whole text, wider than the HUD's buttons leave room for";
        const QImage picture = tip.picture();
        keep(picture, QStringLiteral("record-hud-tip-") + QString::fromLatin1(c.button));
        EXPECT_TRUE(near(at(picture, {3, 2}), colours.color(QPalette::ToolTipBase), 3));

        // Pressed and released off the button, so that nothing is chosen.
        test::sendMouse(*window, QEvent::MouseButtonPress, local.center(), Qt::LeftButton, Qt::LeftButton);
        EXPECT_FALSE(attached->property("shown").toBool());
        EXPECT_FALSE(tip.isVisible());
        test::sendMouse(*window, QEvent::MouseButtonRelease, {4, 4}, Qt::LeftButton, Qt::NoButton);
        attached->setProperty("visible", false);
    }

    QObject* cancel = test::toolTipOf(*test::item(root, "cancel"));
    cancel->setProperty("visible", true);
    ASSERT_TRUE(cancel->property("shown").toBool());
    panel.reset();
    EXPECT_FALSE(tip.isVisible()) << "the HUD took its tip along";
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, RecordHUDRenders, ::testing::Values(AppTheme::paper, AppTheme::ink),
                         test::themeTestName);

TEST(RecordHUDModel, TheRingCountsFromAtLeastATenthOfASecondAndReadsWholePercent) {
    using Phase = CaptureInteractionState;
    EXPECT_EQ(HUDModel::progressFor(Phase::recording, 42, 100), 0.42);
    EXPECT_EQ(HUDModel::progressFor(Phase::recording, 1, 0), 1);
    EXPECT_EQ(HUDModel::progressFor(Phase::recording, 0.05, -3), 0.5);
    EXPECT_EQ(HUDModel::progressFor(Phase::recording, -1, 10), 0);
    EXPECT_EQ(HUDModel::progressFor(Phase::exporting, 0, 10), 1);
    EXPECT_EQ(HUDModel::progressFor(Phase::countdown, 5, 10), 0);
    EXPECT_EQ(HUDModel::progressTextFor(0.5), QStringLiteral("50%"));
    EXPECT_EQ(HUDModel::progressTextFor(0.424), QStringLiteral("42%"));
    EXPECT_EQ(HUDModel::progressTextFor(0.425), QStringLiteral("43%"));
    EXPECT_EQ(HUDModel::progressTextFor(1.7), QStringLiteral("100%"));
    EXPECT_EQ(HUDModel::progressTextFor(-0.2), QStringLiteral("0%"));
}

TEST(RecordChromeShapes, TheRingAndTheCountdownAreCutToWhatTheyDraw) {
    const QRegion ring = RecordRegionFrameDrawing::shape({200, 100});
    EXPECT_TRUE(ring.contains(QPoint(100, 1)));
    EXPECT_TRUE(ring.contains(QPoint(1, 50)));
    EXPECT_FALSE(ring.contains(QPoint(100, 50)));
    EXPECT_FALSE(ring.contains(QPoint(5, 50)));

    const QImage three = RecordCountdownView::picture(3, 120);
    const QRegion figures = RecordCountdownView::shape(three);
    EXPECT_FALSE(figures.contains(QPoint(2, 2)));
    EXPECT_FALSE(figures.contains(QPoint(117, 117)));
    EXPECT_FALSE(figures.isEmpty());
    EXPECT_TRUE(QRect(10, 10, 100, 100).contains(figures.boundingRect()));
    test::keepRender(three, QStringLiteral("record-countdown-3"));
}

} // namespace
} // namespace tavrilune
