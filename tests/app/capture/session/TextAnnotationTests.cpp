#include <gtest/gtest.h>

#include "app/capture/render/ScreenshotTextLayout.h"
#include "tests/app/capture/session/CaptureSessionFixture.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune::testing {
namespace {

constexpr const char* kDoesNotFit = "文字超出截图范围，请缩小字号或减少内容。";

struct Typing : Session {
    ScreenshotRect region;

    explicit Typing(const ScreenshotRect& selection = {100, 100, 800, 600}) : region(selection) {
        annotate(region);
        controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    }

    // Opens a text box with its top-left corner at the normalised point.
    void open(double u, double v) {
        const Point point{region.x + region.width * u, region.maxY() - region.height * v};
        click(point, point);
    }

    void type(const char* text) { controller->document()->updateTextDraft(QString::fromUtf8(text)); }

    // Types and commits a new text at the normalised point.
    const ScreenshotAnnotation& add(const char* text, double u = 0.25, double v = 0.25) {
        open(u, v);
        type(text);
        EXPECT_TRUE(controller->document()->commitTextDraft());
        return controller->document()->annotations().back();
    }
};

// The height of one line of "a" at the 10-point floor.
double lineHeight() {
    return ScreenshotTextLayout::frame(QStringLiteral("a"), std::nullopt, 10, {0, 0}, {400, 1000}, false).height();
}

TEST(TextAnnotations, ABoxMustEndEightPointsInsideTheRightEdgeAndFiveInsideTheBottom) {
    struct Case {
        const char* name;
        ScreenshotRect selection;
        bool fits;
    };
    // A selection this narrow leaves the box 1 point wide, 8 in from the left: it ends
    // at 9. Handles would cover all of it, so it is a long image's selection.
    const double height = lineHeight();
    const Case cases[] = {
        {"7 points from the right edge", {100, 100, 16, 400}, false},
        {"8 points from the right edge", {100, 100, 17, 400}, true},
        {"4 points above the bottom", {100, 100, 400, height + 9}, false},
        {"5 points above the bottom", {100, 100, 400, height + 10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Typing s(c.selection);
        s.controller->setLongImageSession(true);
        s.open(0.5, 0.5);
        s.type("a");
        EXPECT_EQ(s.controller->document()->commitTextDraft(), c.fits);
        EXPECT_EQ(s.controller->document()->annotations().size(), c.fits ? 1u : 0u);
        EXPECT_EQ(s.controller->document()->textDraft().has_value(), !c.fits);
        EXPECT_EQ(s.controller->statusMessage(), c.fits ? std::nullopt : std::optional<std::string>(kDoesNotFit));
    }
}

TEST(TextAnnotations, TheFontNeverGoesBelowTenPoints) {
    // A 200-point short side at 0.032 would give 6.4 points.
    Typing s({100, 100, 300, 200});
    const ScreenshotAnnotation& text = s.add("说明文字", 0.1, 0.1);
    EXPECT_EQ(text.lineWidthNormalized, 0.032);
    const QRectF box =
        ScreenshotTextLayout::frame(QStringLiteral("说明文字"), std::nullopt, 10, {30, 20}, {300, 200}, false);
    EXPECT_DOUBLE_EQ(text.endX * 300, box.right());
    EXPECT_DOUBLE_EQ(text.endY * 200, box.bottom());
    const QRectF unclamped =
        ScreenshotTextLayout::frame(QStringLiteral("说明文字"), std::nullopt, 6.4, {30, 20}, {300, 200}, false);
    EXPECT_NE(text.endY * 200, unclamped.bottom());
}

TEST(TextAnnotations, BlankTextAddsNothingAndLeavesAnOpenedTextAsItWas) {
    Typing s;
    s.open(0.25, 0.25);
    s.type(" \n\t　");
    EXPECT_TRUE(s.controller->document()->commitTextDraft());
    EXPECT_TRUE(s.controller->document()->annotations().empty());
    EXPECT_FALSE(s.controller->document()->canUndo());

    const ScreenshotAnnotation stored = s.add("说明");
    const auto undoSteps = s.controller->document()->undoStack().size();
    ASSERT_TRUE(s.controller->handleAnnotatingDoubleClick({310, 540}));
    s.type("  ");
    EXPECT_TRUE(s.controller->document()->commitTextDraft());
    EXPECT_EQ(s.controller->document()->annotations(), std::vector{stored});
    EXPECT_EQ(s.controller->document()->undoStack().size(), undoSteps);
}

TEST(TextAnnotations, OpeningATextAgainRecordsOneStepOnlyWhenItChanged) {
    Typing s;
    const ScreenshotAnnotation stored = s.add("说明文字");
    const auto undoSteps = s.controller->document()->undoStack().size();
    const Point inside{310, 540};

    ASSERT_TRUE(s.controller->handleAnnotatingDoubleClick(inside));
    EXPECT_TRUE(s.controller->document()->commitTextDraft());
    EXPECT_EQ(s.controller->document()->annotations(), std::vector{stored});
    EXPECT_EQ(s.controller->document()->undoStack().size(), undoSteps);

    ASSERT_TRUE(s.controller->handleAnnotatingDoubleClick(inside));
    s.type("说明文本");
    EXPECT_TRUE(s.controller->document()->commitTextDraft());
    EXPECT_EQ(s.controller->document()->undoStack().size(), undoSteps + 1);
    ASSERT_EQ(s.controller->document()->annotations().size(), 1u);
    EXPECT_EQ(s.controller->document()->annotations().front().text, "说明文本");
    EXPECT_EQ(s.controller->document()->annotations().front().id, stored.id);
    EXPECT_EQ(s.controller->document()->selectedAnnotationID(), stored.id);
}

TEST(TextAnnotations, TurningNumberingOnWhileTypingCommitsThatTextUnnumbered) {
    Typing s;
    s.open(0.25, 0.25);
    s.type("甲");
    s.controller->document()->toggleNumberedText();
    EXPECT_TRUE(s.controller->document()->numberedTextEnabled());
    ASSERT_EQ(s.controller->document()->annotations().size(), 1u);
    EXPECT_EQ(s.controller->document()->annotations().front().sequenceNumber, std::nullopt);
    s.open(0.25, 0.6);
    EXPECT_EQ(s.controller->document()->textDraft()->sequenceNumber, 1);
}

TEST(TextAnnotations, WhileAnInputMethodComposesNothingCommitsTheText) {
    Typing s;
    s.open(0.25, 0.25);
    s.type("ni");
    s.textInput->markedText = true;
    EXPECT_FALSE(s.controller->document()->commitTextDraft());
    s.controller->pointerDown({700, 200});
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::arrow);
    s.controller->document()->undo();
    EXPECT_EQ(s.controller->document()->textDraft()->text, "ni");
    EXPECT_EQ(s.controller->document()->annotationTool(), ScreenshotAnnotationKind::text);
    s.controller->pointerDragged({750, 250});
    EXPECT_EQ(s.controller->document()->draftAnnotation(), std::nullopt) << "the press started no drag";
    EXPECT_TRUE(s.controller->document()->annotations().empty());

    s.textInput->markedText = false;
    s.type("你");
    EXPECT_TRUE(s.controller->document()->commitTextDraft());
    EXPECT_EQ(s.controller->document()->annotations().front().text, "你");
}

TEST(TextAnnotations, QuickPasteGoesIntoAnOpenBoxOnly) {
    const auto record = [](std::optional<std::string> text, std::optional<std::string> url) {
        return testing::recordFixture(Uuid{}, text ? ClipboardKind::text : ClipboardKind::image, "", std::move(text),
                                      std::move(url));
    };
    Typing s;
    EXPECT_FALSE(s.controller->insertQuickPasteIntoTextDraft(record("文字", std::nullopt)));

    s.open(0.25, 0.25);
    s.type("链接：");
    EXPECT_TRUE(s.controller->insertQuickPasteIntoTextDraft(record(std::nullopt, "https://example.org/")));
    EXPECT_EQ(s.controller->document()->textDraft()->text, "链接：https://example.org/");
    // The focused editor takes it itself and reports the new text as typing.
    s.textInput->editing = true;
    EXPECT_TRUE(s.controller->insertQuickPasteIntoTextDraft(record("文字", "https://example.org/")));
    EXPECT_EQ(s.textInput->inserted, std::vector<std::string>{"文字"});

    EXPECT_TRUE(s.controller->insertQuickPasteIntoTextDraft(record(std::nullopt, std::nullopt)));
    EXPECT_EQ(s.controller->statusMessage(), "文字标注只能粘贴文本");
    EXPECT_EQ(s.beeps, 1);
    EXPECT_EQ(s.textInput->inserted.size(), 1u);
}

} // namespace
} // namespace tavrilune::testing
