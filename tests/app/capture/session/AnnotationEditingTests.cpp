#include <cmath>

#include <gtest/gtest.h>

#include "app/capture/render/ScreenshotTextLayout.h"
#include "tests/app/capture/session/CaptureSessionFixture.h"

namespace tavrilune::testing {
namespace {

// A selection whose normalised coordinates are exact binary fractions of its points.
constexpr ScreenshotRect kExactRegion{64, 32, 1024, 1024};

// The desktop point at normalised (u, v) of the region: v runs down from its top edge.
Point at(double u, double v, const ScreenshotRect& region = kExactRegion) {
    return {region.x + region.width * u, region.y + region.height * (1 - v)};
}

// Where an annotation's start lies on the screen.
Point screenStart(const ScreenshotAnnotation& annotation, const ScreenshotRect& region) {
    return at(annotation.startX, annotation.startY, region);
}

struct Annotating : Session {
    explicit Annotating(const ScreenshotRect& region = kExactRegion) { annotate(region); }

    void draw(ScreenshotAnnotationKind tool, Point from, Point to) {
        controller->document()->selectAnnotationTool(tool);
        drag(from, to);
    }
    const std::vector<ScreenshotAnnotation>& annotations() const { return controller->document()->annotations(); }
};

TEST(AnnotationEditing, AnnotationsAreHitOnlyWithinTheNormalisedRange) {
    // A thick line 0.05 under the top edge: it is hit up to 0.12 from its middle.
    const ScreenshotRect region{100, 100, 400, 200};
    Annotating s(region);
    s.controller->document()->updateStrokeWidth(0.05);
    s.draw(ScreenshotAnnotationKind::line, at(0.2, 0.05, region), at(0.8, 0.05, region));
    ASSERT_EQ(s.annotations().size(), 1u);
    const Uuid id = s.annotations().front().id;
    ASSERT_TRUE(ScreenshotAnnotationHitTest::annotation(0.5, -0.06, s.annotations(), 0.02, 2));

    // The closed range ends at -0.05 (a hair inside it, as desktop points give it).
    for (const double outside : {-0.06, -0.0501}) {
        s.controller->pointerMoved(at(0.5, outside, region));
        EXPECT_EQ(s.controller->hoverTarget().kind, HoverTarget::Kind::none) << outside;
    }
    s.controller->pointerMoved(at(0.5, -0.0499, region));
    EXPECT_EQ(s.controller->hoverTarget(), (HoverTarget{HoverTarget::Kind::annotation, {}, id}));

    s.controller->pointerDown(at(0.5, -0.06, region));
    EXPECT_EQ(s.controller->document()->selectedAnnotationID(), std::nullopt);
    s.controller->pointerUp(at(0.5, -0.06, region));
    s.controller->pointerDown(at(0.5, -0.0499, region));
    EXPECT_EQ(s.controller->document()->selectedAnnotationID(), id);
    EXPECT_TRUE(s.controller->document()->annotationSelectionFeedbackID());
    EXPECT_TRUE(s.controller->isDraggingMove());
}

TEST(AnnotationEditing, PenPointsCloserThanOneAndAHalfPointsAreDropped) {
    Annotating s;
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::pen);
    const Point start = at(0.25, 0.25);
    s.controller->pointerDown(start);
    s.controller->pointerDragged({start.x + 1.4, start.y});
    EXPECT_EQ(s.controller->document()->draftAnnotation()->points.size(), 1u);
    s.controller->pointerDragged({start.x + 1.5, start.y});
    EXPECT_EQ(s.controller->document()->draftAnnotation()->points.size(), 2u);
    // Measured from the last point kept, not the last event.
    s.controller->pointerDragged({start.x + 2.9, start.y});
    EXPECT_EQ(s.controller->document()->draftAnnotation()->points.size(), 2u);
}

TEST(AnnotationEditing, DrawnShapesAreKeptByTheirSize) {
    struct Case {
        const char* name;
        ScreenshotAnnotationKind tool;
        double du;
        double dv;
        bool kept;
    };
    const Case cases[] = {
        {"rectangle 0.005 × 0", ScreenshotAnnotationKind::rectangle, 0.005, 0, true},
        {"rectangle just under 0.004 square", ScreenshotAnnotationKind::rectangle, 4.0 / 1024, 4.0 / 1024, false},
        {"mosaic 0 × 0.005", ScreenshotAnnotationKind::mosaic, 0, 0.005, true},
        {"line of 0.0079", ScreenshotAnnotationKind::line, 0.0079, 0, false},
        {"line of 0.004 by 0.004", ScreenshotAnnotationKind::line, 0.004, 0.004, false},
        {"line of 0.0081", ScreenshotAnnotationKind::line, 0.0081, 0, true},
        {"arrow of 0.006 by 0.006", ScreenshotAnnotationKind::arrow, 0.006, 0.006, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Annotating s;
        s.draw(c.tool, at(0.25, 0.25), at(0.25 + c.du, 0.25 + c.dv));
        EXPECT_EQ(s.annotations().size(), c.kept ? 1u : 0u);
        EXPECT_EQ(s.controller->document()->draftAnnotation(), std::nullopt);
        if (c.kept) {
            EXPECT_EQ(s.controller->document()->selectedAnnotationID(), s.annotations().front().id);
            EXPECT_EQ(s.controller->document()->annotationSelectionFeedbackID(), std::nullopt);
        }
    }
}

TEST(AnnotationEditing, PenStrokesOfFourPointsOrLessAreDropped) {
    struct Case {
        const char* name;
        std::vector<double> offsets;
        bool kept;
    };
    const Case cases[] = {
        {"no movement", {0}, false},
        {"4 points", {2, 4}, false},
        {"4.5 points", {2.5, 4.5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Annotating s;
        s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::pen);
        const Point start = at(0.25, 0.25);
        s.controller->pointerDown(start);
        for (const double x : c.offsets) {
            s.controller->pointerDragged({start.x + x, start.y});
        }
        s.controller->pointerUp({start.x + c.offsets.back(), start.y});
        EXPECT_EQ(s.annotations().size(), c.kept ? 1u : 0u);
        EXPECT_EQ(s.controller->document()->draftAnnotation(), std::nullopt);
    }
}

TEST(AnnotationEditing, TheMoveZoneReachesEighteenPointsFromTheCentre) {
    const Point centre{kExactRegion.midX(), kExactRegion.midY()};
    Annotating s;
    s.controller->pointerMoved({centre.x + 18, centre.y - 18});
    EXPECT_EQ(s.controller->hoverTarget().kind, HoverTarget::Kind::selection);
    s.drag({centre.x + 18, centre.y - 18}, {centre.x + 118, centre.y - 18});
    EXPECT_EQ(s.controller->selection()->rect(), (ScreenshotRect{164, 32, 1024, 1024}));
    EXPECT_TRUE(s.annotations().empty());

    Annotating drawing;
    drawing.drag({centre.x + 18.1, centre.y}, {centre.x + 118, centre.y - 50});
    EXPECT_EQ(drawing.controller->selection()->rect(), kExactRegion);
    EXPECT_EQ(drawing.annotations().size(), 1u);
}

TEST(AnnotationEditing, UndoKeepsFiftyStepsAndANewChangeEndsRedo) {
    Annotating s;
    // A grid, far enough apart that no press lands on an earlier rectangle.
    for (int n = 0; n < 60; ++n) {
        const Point corner = at(0.1 + 0.08 * (n % 10), 0.1 + 0.12 * (n / 10));
        s.draw(ScreenshotAnnotationKind::rectangle, corner, {corner.x + 20, corner.y - 20});
    }
    ASSERT_EQ(s.annotations().size(), 60u);
    EXPECT_EQ(s.controller->document()->undoStack().size(), 50u);
    for (int n = 0; n < 50; ++n) {
        s.controller->document()->undo();
    }
    EXPECT_EQ(s.annotations().size(), 10u);
    EXPECT_FALSE(s.controller->document()->canUndo());
    s.controller->document()->undo();
    EXPECT_EQ(s.annotations().size(), 10u);
    s.controller->document()->redo();
    EXPECT_EQ(s.annotations().size(), 11u);
    EXPECT_TRUE(s.controller->document()->canRedo());
    s.draw(ScreenshotAnnotationKind::rectangle, at(0.5, 0.6), at(0.6, 0.7));
    EXPECT_FALSE(s.controller->document()->canRedo());
}

TEST(AnnotationEditing, ResizingThenUndoingKeepsAnnotationsWhereTheyWereOnScreen) {
    Annotating s;
    s.draw(ScreenshotAnnotationKind::rectangle, at(0.25, 0.25), at(0.5, 0.5));
    const Point first = screenStart(s.annotations()[0], kExactRegion);
    s.draw(ScreenshotAnnotationKind::rectangle, at(0.6, 0.6), at(0.7, 0.7));

    // The right edge dragged 300 points inward.
    s.drag({kExactRegion.maxX() - 2, kExactRegion.midY() + 100},
           {kExactRegion.maxX() - 302, kExactRegion.midY() + 100});
    const ScreenshotRect resized = *s.controller->selection()->rect();
    ASSERT_EQ(resized, (ScreenshotRect{64, 32, 722, 1024}));
    EXPECT_NEAR(screenStart(s.annotations()[0], resized).x, first.x, 1e-9);
    EXPECT_EQ(s.controller->document()->undoStack().size(), 2u);

    s.controller->document()->undo();
    ASSERT_EQ(s.annotations().size(), 1u);
    const Point restored = screenStart(s.annotations()[0], resized);
    EXPECT_NEAR(restored.x, first.x, 1e-9);
    EXPECT_NEAR(restored.y, first.y, 1e-9);
}

TEST(AnnotationEditing, ALongImageSessionPassesHandlePressesOnToDrawing) {
    const Point onRightHandle{kExactRegion.maxX() - 2, kExactRegion.midY() + 100};
    Annotating s;
    s.controller->setLongImageSession(true);
    s.controller->pointerMoved(onRightHandle);
    EXPECT_EQ(s.controller->hoverTarget().kind, HoverTarget::Kind::none);
    s.drag(onRightHandle, {onRightHandle.x - 100, onRightHandle.y - 100});
    EXPECT_EQ(s.controller->selection()->rect(), kExactRegion);
    ASSERT_EQ(s.annotations().size(), 1u);

    // There an annotation under the handle is hit instead.
    s.controller->pointerDown({onRightHandle.x - 50, onRightHandle.y});
    EXPECT_EQ(s.controller->document()->selectedAnnotationID(), s.annotations().front().id);
}

TEST(AnnotationEditing, NumberingCountsLinesArrowsAndRectanglesOnly) {
    Annotating s;
    s.controller->document()->toggleNumberedText();
    s.draw(ScreenshotAnnotationKind::line, at(0.1, 0.1), at(0.2, 0.1));
    s.draw(ScreenshotAnnotationKind::mosaic, at(0.1, 0.2), at(0.2, 0.3));
    s.draw(ScreenshotAnnotationKind::arrow, at(0.1, 0.4), at(0.2, 0.4));
    s.draw(ScreenshotAnnotationKind::pen, at(0.1, 0.5), at(0.2, 0.5));
    s.draw(ScreenshotAnnotationKind::rectangle, at(0.1, 0.6), at(0.2, 0.7));
    std::vector<std::optional<std::int64_t>> numbers;
    for (const ScreenshotAnnotation& annotation : s.annotations()) {
        numbers.push_back(annotation.sequenceNumber);
    }
    EXPECT_EQ(numbers, (std::vector<std::optional<std::int64_t>>{1, std::nullopt, 2, std::nullopt, 3}));
}

TEST(AnnotationEditing, DeletingANumberedAnnotationRenumbersAndMeasuresNumberedTextsAgain) {
    Annotating s;
    s.controller->document()->toggleNumberedText();
    for (int n = 0; n < 20; ++n) {
        s.draw(ScreenshotAnnotationKind::line, at(0.1 + 0.04 * n, 0.05), at(0.11 + 0.04 * n, 0.1));
    }
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    s.click(at(0.25, 0.5), at(0.25, 0.5));
    s.controller->document()->updateTextDraft(QStringLiteral("标注"));
    ASSERT_TRUE(s.controller->document()->commitTextDraft());
    const ScreenshotAnnotation before = s.annotations().back();
    ASSERT_EQ(before.sequenceNumber, 21);

    s.controller->document()->deleteAnnotation(s.annotations().front().id);
    const ScreenshotAnnotation after = s.annotations().back();
    EXPECT_EQ(after.sequenceNumber, 20);
    EXPECT_EQ(s.annotations().front().sequenceNumber, 1);
    // "(21) " is wider than "⑳ ".
    EXPECT_LT(after.endX, before.endX);
    const QRectF measured =
        ScreenshotTextLayout::frame(QStringLiteral("标注"), 20, 1024 * after.lineWidthNormalized,
                                    QPointF(1024 * before.startX, 1024 * before.startY), QSizeF(1024, 1024), false);
    EXPECT_DOUBLE_EQ(after.endX, measured.right() / 1024);
}

TEST(AnnotationEditing, ShiftSnapsALineToTheAxisOfItsLongerExtent) {
    const KeyEvent shiftDown{56, HotKey::shiftFlag, "", false, true};
    const KeyEvent shiftUp{56, 0, "", false, true};
    Annotating s;
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::line);
    s.controller->pointerDown(at(0.25, 0.25));
    s.controller->pointerDragged(at(0.5, 0.5));
    EXPECT_FALSE(s.controller->handleKey(shiftDown));
    EXPECT_EQ(s.controller->document()->draftAnnotation()->endX, 0.5);
    EXPECT_EQ(s.controller->document()->draftAnnotation()->endY, 0.25);
    s.controller->pointerDragged(at(0.3, 0.5));
    EXPECT_EQ(s.controller->document()->draftAnnotation()->endX, 0.25);
    EXPECT_EQ(s.controller->document()->draftAnnotation()->endY, 0.5);
    EXPECT_FALSE(s.controller->handleKey(shiftUp));
    EXPECT_DOUBLE_EQ(s.controller->document()->draftAnnotation()->endX, 0.3);
}

TEST(AnnotationEditing, WithTheTextToolAPressOnAnAnnotationMovesItAndUndoPutsItBack) {
    Annotating s;
    s.draw(ScreenshotAnnotationKind::rectangle, at(0.25, 0.25), at(0.5, 0.5));
    const ScreenshotAnnotation drawn = s.annotations().front();
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    // Rightward and down on the screen.
    s.drag(at(0.25, 0.375), {at(0.25, 0.375).x + 128, at(0.25, 0.375).y - 64});
    EXPECT_EQ(s.controller->document()->textDraft(), std::nullopt);
    const ScreenshotAnnotation moved = s.annotations().front();
    EXPECT_EQ(moved.startX, 0.375);
    EXPECT_EQ(moved.startY, 0.3125);
    EXPECT_EQ(s.controller->document()->undoStack().size(), 2u);

    s.controller->document()->undo();
    EXPECT_EQ(s.annotations().front(), drawn);
    // A press that moves nothing records nothing.
    s.click(at(0.25, 0.375), at(0.25, 0.375));
    EXPECT_EQ(s.controller->document()->undoStack().size(), 1u);
}

TEST(AnnotationEditing, ADoubleClickOpensATextAgainAndInsideEndsTheGesture) {
    Annotating s;
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    s.click(at(0.25, 0.25), at(0.25, 0.25));
    s.controller->document()->updateTextDraft(QStringLiteral("标注"));
    ASSERT_TRUE(s.controller->document()->commitTextDraft());
    const ScreenshotAnnotation text = s.annotations().front();
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::arrow);

    ASSERT_TRUE(s.controller->handleAnnotatingDoubleClick(at(text.startX + 0.01, text.startY + 0.01)));
    ASSERT_TRUE(s.controller->document()->textDraft());
    EXPECT_EQ(s.controller->document()->textDraft()->annotationID, text.id);
    EXPECT_EQ(s.controller->document()->textDraft()->text, "标注");
    EXPECT_EQ(s.controller->document()->annotationTool(), ScreenshotAnnotationKind::text);
    EXPECT_EQ(s.controller->document()->rememberedAnnotationTool(), ScreenshotAnnotationKind::arrow);
    // While it is open, another double click is the editor's.
    EXPECT_FALSE(s.controller->handleAnnotatingDoubleClick(at(0.75, 0.75)));

    s.controller->handleKey({53, 0, "", false});
    s.controller->pointerDown(at(0.7, 0.7));
    EXPECT_TRUE(s.controller->handleAnnotatingDoubleClick(at(0.7, 0.7)));
    s.controller->pointerDragged(at(0.8, 0.8));
    EXPECT_EQ(s.controller->document()->draftAnnotation(), std::nullopt);
    EXPECT_FALSE(s.controller->handleAnnotatingDoubleClick({kExactRegion.maxX() + 10, kExactRegion.midY()}));
}

// The overlay's QML sees the session only through the meta-object: the annotations
// through the controller's document.
TEST(AnnotationEditing, TheOverlayReadsAndChangesTheSessionThroughProperties) {
    Annotating s;
    QObject& controller = *s.controller;
    QObject* published = controller.property("document").value<QObject*>();
    ASSERT_EQ(published, s.controller->document());
    QObject& document = *published;
    int annotationsChanged = 0;
    int undoChanged = 0;
    QObject::connect(s.controller->document(), &ScreenshotAnnotationDocument::annotationsChanged,
                     [&] { ++annotationsChanged; });
    QObject::connect(s.controller->document(), &ScreenshotAnnotationDocument::undoAvailabilityChanged,
                     [&] { ++undoChanged; });
    ASSERT_TRUE(QMetaObject::invokeMethod(&document, "selectAnnotationTool", Q_ARG(QString, "arrow")));
    EXPECT_EQ(document.property("annotationTool").toString(), "arrow");
    ASSERT_TRUE(document.setProperty("lineStyle", QStringLiteral("wavy")));
    EXPECT_EQ(s.controller->document()->lineStyle(), ScreenshotLineStyle::wavy);
    s.controller->pointerDown(at(0.25, 0.25));
    s.controller->pointerDragged(at(0.5, 0.5));
    EXPECT_EQ(document.property("draftAnnotation").toMap().value("kind").toString(), "arrow");
    s.controller->pointerUp(at(0.5, 0.5));

    const QObject* selection = controller.property("selection").value<QObject*>();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->property("rect").toRectF(), QRectF(64, 32, 1024, 1024));
    EXPECT_FALSE(selection->property("draft").isValid());
    EXPECT_FALSE(document.property("draftAnnotation").isValid());
    const QVariantList annotations = document.property("annotations").toList();
    ASSERT_EQ(annotations.size(), 1);
    const QVariantMap arrow = annotations.front().toMap();
    EXPECT_EQ(arrow.value("color").toString(), "#FF3B30");
    EXPECT_EQ(arrow.value("endX").toDouble(), 0.5);
    EXPECT_EQ(document.property("selectedAnnotationID").toString(), arrow.value("id").toString());
    EXPECT_EQ(annotationsChanged, 1);
    EXPECT_EQ(undoChanged, 1);
    EXPECT_TRUE(document.property("canUndo").toBool());

    s.controller->pointerMoved(at(0.375, 0.375));
    EXPECT_EQ(controller.property("hoverTargetKind").toString(), "annotation");
    s.controller->pointerMoved({kExactRegion.maxX() - 1, kExactRegion.maxY() - 1});
    EXPECT_EQ(controller.property("hoverHandle").toString(), "topRight");
    ASSERT_TRUE(controller.setProperty("annotationToolbarFrame", QRectF(500, 40, 400, 60)));
    s.controller->pointerMoved({600, 64});
    EXPECT_EQ(controller.property("hoverTargetKind").toString(), "none");
    ASSERT_TRUE(QMetaObject::invokeMethod(&document, "updateAnnotationColor", Q_ARG(QString, "#123456")));
    EXPECT_EQ(document.property("annotationColorSwatches").toList().size(), 7);
    EXPECT_EQ(document.property("annotationColor").toString(), "#123456");
}

} // namespace
} // namespace tavrilune::testing
