#include "app/capture/session/ScreenshotAnnotationDocument.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/capture/session/CaptureSessionHost.h"
#include "core/support/fake/SequentialUuidSource.h"

namespace tavrilune::testing {
namespace {

// A document over a selection (400 × 200 unless changed), with what it asks of its session
// recorded. The session's text recognition is always open, so every tool choice closes it.
struct DocumentBench final : CaptureSessionHost {
    bool annotating = true;
    bool composing = false;
    ScreenshotRect selection{0, 0, 400, 200};
    std::optional<QImage> mosaic;
    ScreenshotStyle stored = ScreenshotStyle::defaults();
    std::vector<std::optional<std::string>> said;
    int styleStores = 0;
    int regionStores = 0;
    int toolChoices = 0;
    std::shared_ptr<SequentialUuidSource> uuids = std::make_shared<SequentialUuidSource>();
    ScreenshotAnnotationDocument document{*this};

    CaptureInteractionState phase() const override {
        return annotating ? CaptureInteractionState::annotating : CaptureInteractionState::selecting;
    }
    void setPhase(CaptureInteractionState) override {}
    std::optional<ScreenshotRect> selectionRect() const override { return selection; }
    void setStatusMessage(std::optional<std::string> message) override { said.push_back(std::move(message)); }
    std::optional<ScreenshotRenderSnapshot> currentRenderSnapshot(std::optional<ScreenshotStyle>) const override {
        return std::nullopt;
    }
    ScreenshotStyle currentSessionStyle() const override { return document.style(); }
    ScreenshotStyle settingsScreenshotStyle() const override { return stored; }
    void persistSessionStyle() override { ++styleStores; }
    void persistActiveRegionState() override { ++regionStores; }
    bool commitTextDraft() override { return document.commitTextDraft(); }
    bool hasMarkedText() const override { return composing; }
    bool isOCRPresented() const override { return true; }
    void closeOCR() override { ++toolChoices; }
    Uuid newID() const override { return uuids->next(); }
    std::optional<QImage> makeMosaicPreview(double) const override { return mosaic; }
    void tearDownSession() override {}
    bool isOverlayShown() const override { return true; }

    Uuid addRectangle() {
        document.addAnnotation(document.shape(ScreenshotAnnotationKind::rectangle, {0.1, 0.1}, {0.3, 0.3}));
        return document.annotations().back().id;
    }
};

// Undo, redo, delete and recolour change the list, and store it with the region, only
// while the session is annotating.
TEST(ScreenshotAnnotationDocument, ListEditsNeedTheAnnotatingSessionAndStoreTheRegion) {
    struct Case {
        const char* name;
        std::function<void(DocumentBench&, const Uuid&)> prepare;
        std::function<void(DocumentBench&, const Uuid&)> edit;
    };
    const auto none = [](DocumentBench&, const Uuid&) {};
    const Case cases[] = {
        {"undo", none, [](DocumentBench& b, const Uuid&) { b.document.undo(); }},
        {"redo", [](DocumentBench& b, const Uuid&) { b.document.undo(); },
         [](DocumentBench& b, const Uuid&) { b.document.redo(); }},
        {"delete", none, [](DocumentBench& b, const Uuid& id) { b.document.deleteAnnotation(id); }},
        {"recolour", none,
         [](DocumentBench& b, const Uuid&) { b.document.updateAnnotationColor(QStringLiteral("#123456")); }},
    };
    for (const Case& c : cases) {
        for (const bool annotating : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (annotating ? " annotating" : " not annotating"));
            DocumentBench b;
            const Uuid id = b.addRectangle();
            c.prepare(b, id);
            const auto before = b.document.annotations();
            const auto undoBefore = b.document.undoStack();
            b.regionStores = 0;
            b.annotating = annotating;

            c.edit(b, id);

            EXPECT_EQ(b.document.annotations() != before, annotating);
            EXPECT_EQ(b.document.undoStack() != undoBefore, annotating);
            EXPECT_EQ(b.regionStores, annotating ? 1 : 0);
        }
    }
}

// A text box closes only when it can: never while an input method composes, never when it
// would not fit in the selection, and without a session to annotate it is dropped.
TEST(ScreenshotAnnotationDocument, ATextBoxClosesOnlyWhenItCan) {
    struct Case {
        const char* name;
        bool annotating;
        bool composing;
        ScreenshotRect selection;
        const char* text;
        bool closes;
        std::vector<std::optional<std::string>> said;
        std::size_t annotations;
    };
    const ScreenshotRect roomy{0, 0, 400, 200};
    // Lower than a line of text and the bottom margin.
    const ScreenshotRect flat{0, 0, 400, 12};
    const Case cases[] = {
        {"fits", true, false, roomy, "标注", true, {std::nullopt}, 1},
        {"composing", true, true, roomy, "标注", false, {}, 0},
        {"too low a selection",
         true,
         false,
         flat,
         "标注",
         false,
         {ScreenshotAnnotationDocument::textDoesNotFitText},
         0},
        {"blank", true, false, roomy, "  \n", true, {}, 0},
        {"not annotating", false, false, roomy, "标注", true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentBench b;
        b.selection = c.selection;
        b.document.beginTextDraft({20, c.selection.height / 2});
        b.document.updateTextDraft(QString::fromUtf8(c.text));
        b.annotating = c.annotating;
        b.composing = c.composing;

        EXPECT_EQ(b.document.commitTextDraft(), c.closes);

        EXPECT_EQ(b.document.textDraft().has_value(), !c.closes);
        EXPECT_EQ(b.said, c.said);
        ASSERT_EQ(b.document.annotations().size(), c.annotations);
        EXPECT_EQ(b.regionStores, static_cast<int>(c.annotations));
        if (c.annotations == 1) {
            EXPECT_EQ(b.document.annotations().front().text, c.text);
            EXPECT_EQ(b.document.selectedAnnotationID(), b.document.annotations().front().id);
        }
    }
}

// The user's style changes are stored at once; what the overlay writes itself waits for its
// own store, and signals only a change.
TEST(ScreenshotAnnotationDocument, UserStyleChangesAreStoredAtOnceAndOverlayWritesWait) {
    using Change = std::function<void(ScreenshotAnnotationDocument&)>;
    const std::pair<const char*, Change> stored[] = {
        {"corner radius", [](auto& d) { d.updateSessionCornerRadius(500); }},
        {"padding", [](auto& d) { d.updateSessionContentPadding(10); }},
        {"stroke", [](auto& d) { d.updateStrokeWidth(0.01); }},
        {"font", [](auto& d) { d.updateTextFontSize(0.05); }},
        {"rectangle radius", [](auto& d) { d.updateRectangleCornerRadius(4); }},
        {"numbering", [](auto& d) { d.toggleNumberedText(); }},
        {"colour", [](auto& d) { d.updateAnnotationColor(QStringLiteral("blue")); }},
        {"tool", [](auto& d) { d.selectAnnotationTool(QStringLiteral("arrow")); }},
    };
    for (const auto& [name, change] : stored) {
        SCOPED_TRACE(name);
        DocumentBench b;
        change(b.document);
        EXPECT_EQ(b.styleStores, 1);
    }
    EXPECT_EQ(
        [] {
            DocumentBench b;
            b.document.updateSessionCornerRadius(500);
            return b.document.liveCornerRadius();
        }(),
        ScreenshotAnnotationDocument::sessionCornerRadiusRange.upperBound);

    DocumentBench b;
    int changes = 0;
    QObject::connect(&b.document, &ScreenshotAnnotationDocument::styleChanged, [&] { ++changes; });
    for (int twice = 0; twice < 2; ++twice) {
        ASSERT_TRUE(b.document.setProperty("liveShadowEnabled", true));
        ASSERT_TRUE(b.document.setProperty("arrowCurved", true));
        ASSERT_TRUE(b.document.setProperty("lineStyle", QStringLiteral("dashed")));
    }
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(b.styleStores, 0);
    EXPECT_EQ(b.document.style().lineStyle, ScreenshotLineStyle::dashed);
}

// The settings decide what the session does not: the starting tool and renumbering. A
// mosaic that cannot show its pixels is refused when picked, and passed over at the start.
TEST(ScreenshotAnnotationDocument, TheSettingsDecideTheStartAndAMosaicNeedsItsPixels) {
    DocumentBench b;
    b.stored.rememberLastAnnotationTool = false;
    b.stored.defaultAnnotationTool = ScreenshotAnnotationKind::mosaic;
    b.stored.renumberNumberedTextOnDelete = false;
    EXPECT_FALSE(b.document.style().renumberNumberedTextOnDelete);

    b.document.restoreAnnotationTool();
    EXPECT_EQ(b.document.annotationTool(), ScreenshotAnnotationKind::rectangle);
    EXPECT_TRUE(b.said.empty());

    b.document.selectAnnotationTool(ScreenshotAnnotationKind::mosaic);
    EXPECT_EQ(b.document.annotationTool(), ScreenshotAnnotationKind::rectangle);
    EXPECT_EQ(b.said, (std::vector<std::optional<std::string>>{ScreenshotAnnotationDocument::noMosaicPreviewText}));
    EXPECT_EQ(b.toolChoices, 1);

    b.mosaic = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    b.document.restoreAnnotationTool();
    EXPECT_EQ(b.document.annotationTool(), ScreenshotAnnotationKind::mosaic);
    EXPECT_TRUE(b.document.mosaicPreviewImage().has_value());
}

// Replacing the list drops a chosen annotation that left it, pulse included.
TEST(ScreenshotAnnotationDocument, ReplacingTheListDropsAChosenAnnotationThatLeftIt) {
    DocumentBench b;
    const Uuid kept = b.addRectangle();
    const Uuid gone = b.addRectangle();
    b.document.pulseSelection();
    ASSERT_TRUE(b.document.annotationSelectionFeedbackID());
    int changes = 0;
    QObject::connect(&b.document, &ScreenshotAnnotationDocument::selectedAnnotationChanged, [&] { ++changes; });

    b.document.setAnnotations({b.document.annotations().front()});

    EXPECT_EQ(b.document.annotations().front().id, kept);
    EXPECT_NE(b.document.selectedAnnotationID(), gone);
    EXPECT_EQ(b.document.selectedAnnotationID(), std::nullopt);
    EXPECT_EQ(b.document.annotationSelectionFeedbackID(), std::nullopt);
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace tavrilune::testing
