#include "app/platform/QtKeyTranslator.h"

#include <QInputDevice>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

constexpr quint32 kEscapeScanCode = 9;
constexpr quint32 kLeftShiftScanCode = 50;
constexpr quint32 kRightShiftScanCode = 62;

// Hands the stream a key event as the xcb platform makes it: the X keycode, the
// modifiers from before the event, the server's time. The keyboard is the test's own:
// without an application Qt's primary one would never be freed.
std::optional<KeyEvent> feed(QtKeyTranslator::KeyStream& keys, QEvent::Type type, int key, quint32 scanCode,
                             Qt::KeyboardModifiers before, quint64 time, bool qtRepeat = false) {
    const QInputDevice keyboard(QStringLiteral("keyboard"), 1, QInputDevice::DeviceType::Keyboard);
    QKeyEvent event(type, key, before, scanCode, 0, 0, {}, qtRepeat, 1, &keyboard);
    event.setTimestamp(time);
    return keys.translate(event);
}

TEST(QtKeyStream, AReleaseAndPressAtOneInstantAreARepeat) {
    QtKeyTranslator::KeyStream keys;
    const auto first = feed(keys, QEvent::KeyPress, Qt::Key_Escape, kEscapeScanCode, {}, 1000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->keyCode, 53u);
    EXPECT_FALSE(first->isRepeat);
    EXPECT_EQ(feed(keys, QEvent::KeyRelease, Qt::Key_Escape, kEscapeScanCode, {}, 1660), std::nullopt);
    EXPECT_TRUE(feed(keys, QEvent::KeyPress, Qt::Key_Escape, kEscapeScanCode, {}, 1660)->isRepeat);
    // Let go and pressed again.
    feed(keys, QEvent::KeyRelease, Qt::Key_Escape, kEscapeScanCode, {}, 1700);
    EXPECT_FALSE(feed(keys, QEvent::KeyPress, Qt::Key_Escape, kEscapeScanCode, {}, 1800)->isRepeat);
    // Qt's own mark counts too.
    EXPECT_TRUE(feed(keys, QEvent::KeyPress, Qt::Key_Escape, kEscapeScanCode, {}, 1900, true)->isRepeat);
}

TEST(QtKeyStream, ModifierKeysReportTheFlagsAfterTheirChange) {
    struct Step {
        QEvent::Type type;
        quint32 scanCode;
        Qt::KeyboardModifiers before;
        std::uint32_t keyCode;
        std::uint32_t after;
    };
    // Both Shift keys pressed, then let go left first.
    const Step steps[] = {
        {QEvent::KeyPress, kLeftShiftScanCode, {}, 56, HotKey::shiftFlag},
        {QEvent::KeyPress, kRightShiftScanCode, Qt::ShiftModifier, 60, HotKey::shiftFlag},
        {QEvent::KeyRelease, kLeftShiftScanCode, Qt::ShiftModifier, 56, HotKey::shiftFlag},
        {QEvent::KeyRelease, kRightShiftScanCode, Qt::ShiftModifier, 60, 0},
        {QEvent::KeyPress, kRightShiftScanCode, Qt::ControlModifier, 60, HotKey::shiftFlag | HotKey::commandFlag},
    };
    QtKeyTranslator::KeyStream keys;
    quint64 time = 1000;
    for (const Step& step : steps) {
        SCOPED_TRACE(time);
        const auto event = feed(keys, step.type, Qt::Key_Shift, step.scanCode, step.before, time += 100);
        ASSERT_TRUE(event);
        EXPECT_TRUE(event->isFlagsChanged);
        EXPECT_EQ(event->keyCode, step.keyCode);
        EXPECT_EQ(event->modifierFlags, step.after);
    }
}

} // namespace
} // namespace tavrilune
