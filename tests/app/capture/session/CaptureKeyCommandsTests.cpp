#include <gtest/gtest.h>

#include "app/capture/session/CaptureKeyCommands.h"
#include "tests/app/capture/session/CaptureSessionFixture.h"

namespace tavrilune::testing {
namespace {

using CaptureKeyCommands::Command;
using CaptureKeyCommands::Decision;
using CaptureKeyCommands::KeyWindow;
using CaptureKeyCommands::State;
using Phase = CaptureInteractionState;

constexpr std::uint32_t kCommand = HotKey::commandFlag;
constexpr std::uint32_t kShift = HotKey::shiftFlag;
constexpr std::uint32_t kOption = HotKey::optionFlag;

KeyEvent key(std::uint32_t code, std::uint32_t flags = 0, bool repeat = false) { return {code, flags, "", repeat}; }

const KeyEvent kEscape = key(53);
const KeyEvent kDelete = key(51);
const KeyEvent kSpace = key(49);
const KeyEvent kComma = key(43);

// A session in `phase` whose key window holds the keyboard, with the default hot keys.
State session(Phase phase) {
    State state;
    state.phase = phase;
    state.keyWindowAcceptsEvent = true;
    state.copyHotKey = HotKey::copyDefault();
    state.pinHotKey = HotKey::pinDefault();
    state.previousRegionHotKey = HotKey::previousScreenshotRegionDefault();
    state.nextRegionHotKey = HotKey::nextScreenshotRegionDefault();
    return state;
}

State with(State state, const std::function<void(State&)>& change) {
    change(state);
    return state;
}

TEST(CaptureKeyDecision, TheKeyWindowFollowsThePhase) {
    struct Case {
        State state;
        KeyWindow window;
    };
    const Case cases[] = {
        {session(Phase::idle), KeyWindow::none},
        {session(Phase::selecting), KeyWindow::overlay},
        {session(Phase::annotating), KeyWindow::overlay},
        {session(Phase::exporting), KeyWindow::overlay},
        {with(session(Phase::exporting), [](State& s) { s.hasScrollingSessionOrBackup = true; }), KeyWindow::hud},
        {session(Phase::scrollingCapture), KeyWindow::hud},
        {session(Phase::countdown), KeyWindow::hud},
        {session(Phase::recording), KeyWindow::hud},
        {with(session(Phase::annotating), [](State& s) { s.showRecordPopover = true; }), KeyWindow::recordSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.state.phase)) + (c.state.showRecordPopover ? " popover" : ""));
        EXPECT_EQ(CaptureKeyCommands::keyWindow(c.state), c.window);
    }
}

TEST(CaptureKeyDecision, KeysActByPhaseAndPrecedence) {
    const State annotating = session(Phase::annotating);
    const State drafting = with(annotating, [](State& s) { s.hasTextDraft = true; });
    const State composing = with(drafting, [](State& s) { s.hasMarkedText = true; });
    struct Case {
        const char* name;
        KeyEvent event;
        State state;
        Decision decision;
    };
    const Case cases[] = {
        {"Escape during a copy render cancels it", kEscape, session(Phase::exporting), {true, Command::cancel}},
        {"other keys during a render are taken", kReturn, session(Phase::exporting), {true, Command::none}},
        {"Escape with a text box discards it", kEscape, drafting, {true, Command::discardTextDraft}},
        {"held Escape with a text box acts once", key(53, 0, true), drafting, {true, Command::none}},
        {"held Escape never cancels", key(53, 0, true), annotating, {true, Command::none}},
        {"Return copies", kReturn, annotating, {true, Command::copy}},
        {"held Return copies once", key(36, 0, true), annotating, {true, Command::none}},
        {"keypad Enter commits a text box", key(76), drafting, {true, Command::commitTextDraft}},
        {"Delete in a text box is the editor's",
         kDelete,
         with(drafting, [](State& s) { s.hasSelectedAnnotation = true; }),
         {false, Command::none}},
        {"Ctrl+Z in a text box is the editor's", key(6, kCommand), drafting, {false, Command::none}},
        {"Ctrl+Z undoes", key(6, kCommand), annotating, {true, Command::undo}},
        {"Ctrl+Alt+Shift+Z redoes", key(6, kCommand | kOption | kShift), annotating, {true, Command::redo}},
        {"Ctrl+Z while selecting passes", key(6, kCommand), session(Phase::selecting), {false, Command::none}},
        {"Ctrl+C copies", key(8, kCommand), annotating, {true, Command::copy}},
        {"Ctrl+Shift+C does not", key(8, kCommand | kShift), annotating, {false, Command::none}},
        {"Ctrl+P pins", key(35, kCommand), annotating, {true, Command::pin}},
        {"Ctrl+C without a store does nothing",
         key(8, kCommand),
         with(annotating, [](State& s) { s.copyHotKey.reset(); }),
         {false, Command::none}},
        {"Delete removes the selected annotation",
         kDelete,
         with(annotating, [](State& s) { s.hasSelectedAnnotation = true; }),
         {true, Command::deleteSelectedAnnotation}},
        {"Delete with nothing selected passes", key(117), annotating, {false, Command::none}},
        {"Space while annotating passes", kSpace, annotating, {false, Command::none}},
        {"Return while selecting picks the hovered target",
         kReturn,
         session(Phase::selecting),
         {true, Command::selectHoveredTarget}},
        {"Escape while selecting cancels", kEscape, session(Phase::selecting), {true, Command::cancel}},
        {"comma with the previous-region key unassigned passes",
         kComma,
         with(session(Phase::selecting),
              [](State& s) {
                  s.previousRegionHotKey = HotKey::unset();
                  s.canRestoreRememberedRegion = true;
              }),
         {false, Command::none}},
        {"comma steps back through regions",
         kComma,
         with(session(Phase::selecting), [](State& s) { s.canRestoreRememberedRegion = true; }),
         {true, Command::restorePreviousRegion}},
        {"a restore takes every key",
         kSpace,
         with(annotating, [](State& s) { s.isRestoringSnapshot = true; }),
         {true, Command::none}},
        {"Return while composing is the input method's", kReturn, composing, {false, Command::none}},
        {"Escape while composing is the input method's", kEscape, composing, {false, Command::none}},
        {"Escape closes the recording popover first",
         kEscape,
         with(drafting, [](State& s) { s.showRecordPopover = true; }),
         {true, Command::closeRecordPopover}},
        {"Escape closes the colour wheel before the text box and the session",
         kEscape,
         with(drafting, [](State& s) { s.hasOpenPopup = true; }),
         {true, Command::closePopup}},
        {"other keys with the colour wheel open pass to it",
         kReturn,
         with(annotating, [](State& s) { s.hasOpenPopup = true; }),
         {false, Command::none}},
        {"Escape stops the colour picker before the text box",
         kEscape,
         with(drafting, [](State& s) { s.isPickingColor = true; }),
         {true, Command::stopColorPicker}},
        {"Escape closes text recognition",
         kEscape,
         with(annotating, [](State& s) { s.isOCRPresented = true; }),
         {true, Command::closeOCR}},
        {"a focused text field keeps its keys",
         kReturn,
         with(annotating, [](State& s) { s.isEditingText = true; }),
         {false, Command::none}},
        {"nothing while another window has the keyboard",
         kEscape,
         with(annotating, [](State& s) { s.keyWindowAcceptsEvent = false; }),
         {false, Command::none}},
        {"nothing while the save dialog is open",
         kEscape,
         with(annotating, [](State& s) { s.hasActiveSavePanel = true; }),
         {false, Command::none}},
        {"nothing when idle", kEscape, session(Phase::idle), {false, Command::none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptureKeyCommands::decide(c.event, c.state), c.decision);
    }
}

TEST(CaptureKeyDecision, ARecordingOrAScrollingCaptureTakesEveryKeyFromItsHUD) {
    const State exporting = with(session(Phase::exporting), [](State& s) { s.hasRecordHUD = true; });
    EXPECT_EQ(CaptureKeyCommands::keyWindow(exporting), KeyWindow::hud);
    struct Case {
        const char* name;
        KeyEvent event;
        State state;
        Decision decision;
    };
    const Case cases[] = {
        {"Escape in the countdown cancels the recording",
         kEscape,
         session(Phase::countdown),
         {true, Command::cancelRecording}},
        {"Space in the countdown is taken", kSpace, session(Phase::countdown), {true, Command::none}},
        {"Space while recording stops early", kSpace, session(Phase::recording), {true, Command::stopRecordingEarly}},
        {"Escape while recording cancels it", kEscape, session(Phase::recording), {true, Command::cancelRecording}},
        {"Return while recording is taken", kReturn, session(Phase::recording), {true, Command::none}},
        {"Ctrl+C while recording is taken", key(8, kCommand), session(Phase::recording), {true, Command::none}},
        {"held Escape while recording acts never", key(53, 0, true), session(Phase::recording), {true, Command::none}},
        {"Escape during a recording's export is the general cancel", kEscape, exporting, {true, Command::cancel}},
        {"Space during a recording's export is taken", kSpace, exporting, {true, Command::none}},
        {"Escape while a long image is stitched cancels the scrolling capture",
         kEscape,
         with(exporting, [](State& s) { s.hasScrollingSessionOrBackup = true; }),
         {true, Command::cancelScrollingCapture}},
        {"Return while a long image is stitched is taken",
         kReturn,
         with(exporting, [](State& s) { s.hasScrollingSessionOrBackup = true; }),
         {true, Command::none}},
        {"Return while scrolling finishes",
         kReturn,
         session(Phase::scrollingCapture),
         {true, Command::finishScrollingCapture}},
        {"keypad Enter while scrolling finishes",
         key(76),
         session(Phase::scrollingCapture),
         {true, Command::finishScrollingCapture}},
        {"Escape while scrolling cancels it",
         kEscape,
         session(Phase::scrollingCapture),
         {true, Command::cancelScrollingCapture}},
        {"held Return while scrolling acts never",
         key(36, 0, true),
         session(Phase::scrollingCapture),
         {true, Command::none}},
        {"nothing while the HUD lacks the keyboard",
         kSpace,
         with(session(Phase::recording), [](State& s) { s.keyWindowAcceptsEvent = false; }),
         {false, Command::none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptureKeyCommands::decide(c.event, c.state), c.decision);
    }
}

// Undo and redo come before the rows that take every key: outside annotating they pass.
TEST(CaptureKeyDecision, UndoAndRedoPassInEveryPhaseButAnnotating) {
    const State exportingLongImage =
        with(session(Phase::exporting), [](State& s) { s.hasScrollingSessionOrBackup = true; });
    const State exportingRecording = with(session(Phase::exporting), [](State& s) { s.hasRecordHUD = true; });
    for (const State& state : {session(Phase::scrollingCapture), session(Phase::countdown), session(Phase::recording),
                               session(Phase::exporting), exportingLongImage, exportingRecording}) {
        for (const KeyEvent& event : {key(6, kCommand), key(6, kCommand | kShift)}) {
            SCOPED_TRACE(std::string(rawValue(state.phase)) + (event.modifierFlags & kShift ? " redo" : " undo"));
            EXPECT_EQ(CaptureKeyCommands::decide(event, state), (Decision{false, Command::none}));
        }
    }
}

TEST(CaptureKeyDecision, ModifierChangesOnlyRefreshALineOrCycleThePickedFormat) {
    const KeyEvent rightShiftDown{60, kShift, "", false, true};
    const KeyEvent rightShiftUp{60, 0, "", false, true};
    const State drawing = with(session(Phase::annotating), [](State& s) {
        s.isDrawingLine = true;
        s.hasLastDrawingPoint = true;
        // Even with the keyboard elsewhere the line follows Shift.
        s.keyWindowAcceptsEvent = false;
    });
    EXPECT_EQ(CaptureKeyCommands::decide(rightShiftUp, drawing), (Decision{false, Command::refreshLineDrag}));
    EXPECT_EQ(CaptureKeyCommands::decide(rightShiftDown, session(Phase::annotating)), (Decision{false, Command::none}));
    const State picking = with(session(Phase::annotating), [](State& s) { s.isPickingColor = true; });
    EXPECT_EQ(CaptureKeyCommands::decide(rightShiftDown, picking), (Decision{true, Command::cyclePickedColorFormat}));
    EXPECT_EQ(CaptureKeyCommands::decide(rightShiftUp, picking), (Decision{true, Command::none}));
}

// The controller performs what the decision says.
TEST(CaptureKeys, HeldEscapeDiscardsATextBoxOnceAndTheSessionStays) {
    Session s;
    s.annotate({100, 100, 800, 600});
    s.controller->document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    s.click({300, 500}, {300, 500});
    ASSERT_TRUE(s.controller->document()->textDraft());
    EXPECT_TRUE(s.controller->handleKey(kEscape));
    EXPECT_EQ(s.controller->document()->textDraft(), std::nullopt);
    for (int repeat = 0; repeat < 3; ++repeat) {
        EXPECT_TRUE(s.controller->handleKey(key(53, 0, true)));
    }
    EXPECT_EQ(s.controller->phase(), Phase::annotating);
    EXPECT_TRUE(s.controller->document()->annotations().empty());
}

TEST(CaptureKeys, UndoRedoAndDeleteActOnTheAnnotations) {
    Session s;
    s.annotate({100, 100, 800, 600});
    s.drag({200, 600}, {300, 500});
    ASSERT_EQ(s.controller->document()->annotations().size(), 1u);
    EXPECT_TRUE(s.controller->handleKey(kDelete));
    EXPECT_TRUE(s.controller->document()->annotations().empty());
    EXPECT_TRUE(s.controller->handleKey(key(6, kCommand)));
    EXPECT_EQ(s.controller->document()->annotations().size(), 1u);
    EXPECT_TRUE(s.controller->handleKey(key(6, kCommand | kShift)));
    EXPECT_TRUE(s.controller->document()->annotations().empty());
}

TEST(CaptureKeys, ReturnWhileSelectingPicksAnElementThatHasNotSettled) {
    const ScreenshotRect button{140, 140, 40, 20};
    Session s;
    s.open();
    s.controller->pointerMoved({150, 150});
    s.scheduler->advance(0.14);
    s.detection->answer(button);
    // Drifted: a click would pick the window now.
    s.controller->pointerMoved({154, 150});
    ASSERT_FALSE(s.controller->isStableUIElementCandidate(button, {154, 150}));
    EXPECT_TRUE(s.controller->handleKey(kReturn));
    EXPECT_EQ(s.controller->selection()->rect(), button);
}

} // namespace
} // namespace tavrilune::testing
