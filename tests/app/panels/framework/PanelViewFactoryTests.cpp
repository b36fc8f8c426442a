#include "app/panels/framework/PanelViewFactory.h"

#include <memory>
#include <optional>
#include <string>

#include <QColor>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>
#include <gtest/gtest.h>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "core/support/fake/ManualClock.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

TEST(PanelViewFactoryTest, ViewThatCannotLoadGivesNothingAndTakesTheModelAlong) {
    QQmlEngine engine;
    auto model = std::make_unique<QObject>();
    const QPointer<QObject> watched(model.get());
    EXPECT_EQ(PanelViewFactory::make(engine, QUrl(QStringLiteral("qrc:/no/such/Panel.qml")), std::move(model), "test"),
              nullptr);
    EXPECT_TRUE(watched.isNull());
}

// A todo, settings or collage view that cannot be built leaves one line in the log and a
// window that says so in the theme's colours, not an empty one.
TEST(PanelViewFactoryTest, AViewThatCannotLoadIsLoggedOnceAndItsWindowSaysSo) {
    const testing::TemporaryFolder folder;
    const auto logger = std::make_shared<DiagnosticLogger>(folder.path(), std::make_shared<ManualClock>(), nullptr);
    DiagnosticLogger::install(logger);
    QQmlEngine engine;
    EXPECT_EQ(PanelViewFactory::make(engine, QUrl(QStringLiteral("qrc:/no/such/Panel.qml")),
                                     std::make_unique<QObject>(), "todo"),
              nullptr);
    DiagnosticLogger::install(nullptr);
    const std::optional<std::string> log =
        logger->readIfPresent(logger->logDirectory() / DiagnosticLogPolicy::currentFileName);
    ASSERT_TRUE(log);
    EXPECT_EQ(QString::fromStdString(*log).count(QStringLiteral("ERROR  panel todo panel view failed: ")), 1) << *log;
    EXPECT_EQ(QString::fromStdString(*log).count(QLatin1Char('\n')), 1) << *log;

    const std::unique_ptr<QQuickItem> standIn(PanelViewFactory::unavailable(engine));
    ASSERT_NE(standIn, nullptr);
    const auto* line = standIn->findChild<QQuickItem*>(QStringLiteral("unavailableText"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("当前构建无法显示此面板。"));
    const ThemePalette& palette = PanelTheme::current().palette;
    EXPECT_EQ(line->property("color").value<QColor>(), PanelDesign::toQColor(palette.textSecondary));
    EXPECT_EQ(standIn->property("color").value<QColor>(), PanelDesign::toQColor(palette.bgElevated));
}

} // namespace
} // namespace tavrilune
