#include "app/capture/session/ScreenshotSelection.h"

#include <QRectF>
#include <gtest/gtest.h>

namespace tavrilune::testing {
namespace {

// Each rectangle signals only a change, and reads in QML as a rectangle or undefined.
TEST(ScreenshotSelection, EachRectangleSignalsOnlyAChangeAndReadsAsUndefinedWhenAbsent) {
    using Setter = void (ScreenshotSelection::*)(ScreenshotSelection::Rect);
    using Signal = void (ScreenshotSelection::*)();
    struct Case {
        const char* property;
        Setter set;
        Signal changed;
    };
    const Case cases[] = {
        {"rect", &ScreenshotSelection::setRect, &ScreenshotSelection::rectChanged},
        {"draft", &ScreenshotSelection::setDraft, &ScreenshotSelection::draftChanged},
        {"hoverWindow", &ScreenshotSelection::setHoverWindow, &ScreenshotSelection::hoverWindowChanged},
        {"hoverUIElement", &ScreenshotSelection::setHoverUIElement, &ScreenshotSelection::hoverUIElementChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        ScreenshotSelection selection;
        int changes = 0;
        QObject::connect(&selection, c.changed, [&] { ++changes; });
        EXPECT_FALSE(selection.property(c.property).isValid());
        (selection.*c.set)(ScreenshotRect{10, 20, -30, 40});
        (selection.*c.set)(ScreenshotRect{10, 20, -30, 40});
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(selection.property(c.property).toRectF(), QRectF(10, 20, -30, 40)) << "as set, not standardised";
        (selection.*c.set)(std::nullopt);
        EXPECT_EQ(changes, 2);
        EXPECT_FALSE(selection.property(c.property).isValid());
    }
}

} // namespace
} // namespace tavrilune::testing
