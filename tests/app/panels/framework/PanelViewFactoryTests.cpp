#include "app/panels/framework/PanelViewFactory.h"

#include <memory>

#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <gtest/gtest.h>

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

} // namespace
} // namespace tavrilune
