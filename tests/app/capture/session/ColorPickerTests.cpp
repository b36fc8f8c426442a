// The colour picker of a capture session: entering and leaving it, the colour under the
// pointer with its loupe, the copy, and the text format kept in the settings.

#include <cmath>
#include <limits>

#include <QColorSpace>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/capture/session/ScreenshotColorSampler.h"
#include "core/clipboard/PasteboardTypes.h"
#include "tests/app/capture/session/CaptureSessionFixture.h"
#include "tests/app/capture/session/RecordingFixture.h"
#include "tests/app/clipboard/ClipboardTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

constexpr ScreenshotRect kPickedRegion{100, 100, 400, 300};
const QColor kCorner(10, 20, 30);
const QColor kRed(0xFF, 0x3B, 0x30);

// The desktop point over pixel (x, y) of a 1920 × 1080 screen at one point a pixel.
Point over(int x, int y) { return {x + 0.5, 1080 - y - 0.5}; }

// Grey, with the top-left pixel kCorner and a red block at (300, 600)–(310, 610).
QImage marked() {
    QImage image = Session::image();
    image.setPixelColor(0, 0, kCorner);
    for (int y = 600; y < 610; ++y) {
        for (int x = 300; x < 310; ++x) {
            image.setPixelColor(x, y, kRed);
        }
    }
    return image;
}

void annotate(Session& s, const QImage& image = marked()) {
    s.controller->start(false);
    s.grabber->answer(image);
    s.controller->selectWindow(kPickedRegion);
}

KeyEvent shift(bool down) { return {56, down ? HotKey::shiftFlag : 0U, {}, false, true}; }
KeyEvent escape() { return {53, 0, {}, false, false}; }

TEST(ColorPicker, BeginningClosesRecognitionAndTheRecordPanelAndCommitsTheTextFirst) {
    Recorder s;
    annotate(s);
    s.controller->openRecordPopover();
    ASSERT_TRUE(s.controller->recording()->popoverShown());
    s.controller->toggleColorPicker();
    EXPECT_TRUE(s.controller->isPickingColor());
    EXPECT_TRUE(s.chrome->settings.isNull());
    EXPECT_THAT(*s.calls, ::testing::Contains("settings.dropped"));
    s.controller->toggleColorPicker();

    s.controller->toggleOCR();
    ASSERT_TRUE(s.controller->recognition()->presented());
    s.desktop->pointer = {over(305, 605).x, over(305, 605).y};
    s.controller->toggleColorPicker();
    EXPECT_TRUE(s.controller->isPickingColor());
    EXPECT_FALSE(s.controller->recognition()->presented());
    EXPECT_EQ(s.controller->pickedColorDisplayString(), "#FF3B30") << "sampled at the pointer at once";
    EXPECT_EQ(s.cursors->current, CaptureCursor::eyedropper);

    s.controller->toggleColorPicker();
    EXPECT_FALSE(s.controller->isPickingColor());
    EXPECT_TRUE(s.pasteboard->writes.empty()) << "the button leaves without copying";
    EXPECT_EQ(s.cursors->current, CaptureCursor::arrow);

    s.controller->document()->selectAnnotationTool(QStringLiteral("text"));
    s.click({200, 200}, {200, 200});
    s.controller->document()->updateTextDraft(QStringLiteral("注释"));
    s.textInput->markedText = true;
    s.controller->toggleColorPicker();
    EXPECT_FALSE(s.controller->isPickingColor()) << "nothing while the input method composes";
    EXPECT_TRUE(s.controller->document()->textDraft().has_value());
    s.textInput->markedText = false;
    s.controller->toggleColorPicker();
    EXPECT_TRUE(s.controller->isPickingColor());
    EXPECT_FALSE(s.controller->document()->textDraft().has_value());
    EXPECT_EQ(s.controller->document()->annotations().size(), 1U) << "the text was committed";
}

TEST(ColorPicker, AClickOnAColourCopiesItIntoTheHistory) {
    Session s;
    auto sink = std::make_shared<RecordingSink>();
    s.clipboard->configure(sink);
    annotate(s);
    s.controller->toggleColorPicker();
    s.controller->pointerMoved(over(0, 0));
    EXPECT_EQ(s.controller->pickPointerLocation(), over(0, 0));
    EXPECT_EQ(s.controller->pickedColorDisplayString(), "#0A141E");

    s.controller->pointerDown(over(305, 605));
    EXPECT_FALSE(s.controller->isPickingColor());
    EXPECT_EQ(s.pasteboard->string(PasteboardTypes::string), "#FF3B30");
    EXPECT_EQ(s.controller->statusMessage(), "已复制 #FF3B30");
    EXPECT_EQ(s.controller->pickedColorDisplayString(), std::nullopt);
    EXPECT_TRUE(s.controller->pickLoupePixels().empty());
    s.scheduler->runReady();
    EXPECT_THAT(sink->payloads(), ElementsAre(ClipboardPayload::text("#FF3B30"))) << "ingested once, as text";

    s.controller->toggleColorPicker();
    s.pasteboard->refusesWrites = true;
    s.controller->pointerDown(over(305, 605));
    EXPECT_EQ(s.controller->statusMessage(), "无法写入系统剪贴板。");
    EXPECT_FALSE(s.controller->isPickingColor());
}

TEST(ColorPicker, EscapeAndAClickWithoutAColourLeaveWithoutCopying) {
    Session s;
    annotate(s);
    s.controller->toggleColorPicker();
    EXPECT_TRUE(s.controller->handleKey(escape()));
    EXPECT_FALSE(s.controller->isPickingColor());
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::annotating) << "the session stays";
    EXPECT_TRUE(s.pasteboard->writes.empty());

    // A point that maps to no pixel samples nothing.
    const double nowhere = std::numeric_limits<double>::quiet_NaN();
    s.desktop->pointer = {nowhere, nowhere};
    s.controller->toggleColorPicker();
    EXPECT_EQ(s.controller->pickedColorDisplayString(), std::nullopt);
    EXPECT_TRUE(s.controller->pickLoupePixels().empty());
    s.controller->pointerDown({nowhere, nowhere});
    EXPECT_FALSE(s.controller->isPickingColor());
    EXPECT_TRUE(s.pasteboard->writes.empty());
    EXPECT_EQ(s.controller->statusMessage(), std::nullopt);
}

TEST(ColorPicker, TheLoupeAtACornerRepeatsTheCornerPixel) {
    Session s;
    annotate(s);
    s.controller->toggleColorPicker();
    s.controller->pointerMoved(over(0, 0));
    const std::vector<PickedColor>& loupe = s.controller->pickLoupePixels();
    ASSERT_EQ(loupe.size(), 81U);
    const PickedColor corner(10, 20, 30);
    const PickedColor grey(160, 160, 164);
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 9; ++column) {
            SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
            const bool outside = row <= 4 && column <= 4;
            EXPECT_EQ(loupe[static_cast<std::size_t>(row * 9 + column)], outside ? corner : grey);
        }
    }
}

TEST(ColorPicker, ShiftCyclesTheFormatWhichTheNextCaptureStartsWith) {
    Session s;
    AppState& store = s.withStore();
    annotate(s);
    s.controller->toggleColorPicker();
    s.controller->pointerMoved(over(305, 605));
    std::vector<std::string> shown{s.controller->pickedColorDisplayText().toStdString()};
    for (int press = 0; press < 3; ++press) {
        EXPECT_TRUE(s.controller->handleKey(shift(true)));
        EXPECT_TRUE(s.controller->handleKey(shift(false))) << "released: swallowed, no change";
        shown.push_back(s.controller->pickedColorDisplayText().toStdString());
    }
    EXPECT_THAT(shown, ElementsAre("#FF3B30", "rgb(255, 59, 48)", "255, 59, 48", "#FF3B30"));
    EXPECT_TRUE(s.controller->handleKey(KeyEvent{0, 0, "a", false, false})) << "other keys are swallowed";

    s.controller->handleKey(shift(true));
    EXPECT_EQ(store.settings().pickedColorFormat, PickedColorFormat::rgb);
    s.controller->cancel();
    annotate(s);
    s.desktop->pointer = {over(305, 605).x, over(305, 605).y};
    s.controller->toggleColorPicker();
    EXPECT_EQ(s.controller->pickedColorDisplayText(), QStringLiteral("rgb(255, 59, 48)"));
}

// A grab of 10 bits a channel cannot be read in place: its pixel is converted to float
// RGBA and then from its colour space, as the in-place reading of 8 bits converts it.
TEST(ColorSampler, AWideGamutPixelReadsTheSameFromTenAndEightBitImages) {
    const ScreenshotRect frame{0, 0, 4, 1};
    const QColor colours[] = {QColor(200, 60, 40), QColor(30, 180, 90), QColor(255, 255, 255), QColor(90, 90, 250)};
    QImage eight(4, 1, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x) {
        eight.setPixelColor(x, 0, colours[x]);
    }
    const QImage untagged = eight;
    eight.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QImage ten = eight.convertToFormat(QImage::Format_RGB30);
    ASSERT_EQ(ten.colorSpace(), eight.colorSpace());

    const ScreenshotColorSampler wide(eight);
    const ScreenshotColorSampler deep(ten);
    const ScreenshotColorSampler plain(untagged);
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(x);
        const Point point{x + 0.5, 0.5};
        const auto inPlace = wide.preview(frame, point).color;
        const auto converted = deep.preview(frame, point).color;
        ASSERT_TRUE(inPlace && converted);
        EXPECT_LE(std::abs(inPlace->r - converted->r), 1);
        EXPECT_LE(std::abs(inPlace->g - converted->g), 1);
        EXPECT_LE(std::abs(inPlace->b - converted->b), 1);
        const PickedColor raw(colours[x].red(), colours[x].green(), colours[x].blue());
        EXPECT_EQ(plain.preview(frame, point).color, raw) << "untagged values are taken as they are";
        if (x != 2) {
            EXPECT_NE(inPlace, raw) << "a wide-gamut colour is converted to sRGB";
        }
    }
}

} // namespace
} // namespace tavrilune::testing
