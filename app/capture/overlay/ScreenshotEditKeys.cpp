#include "app/capture/overlay/ScreenshotEditKeys.h"

#include "app/panels/framework/StandardEditKeys.h"
#include "app/platform/QtKeyTranslator.h"

namespace tavrilune {

ScreenshotEditKeys::ScreenshotEditKeys(QObject* parent) : QObject(parent) {}

bool ScreenshotEditKeys::isCopy(int key, int modifiers, quint32 nativeScanCode) const {
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), nativeScanCode, 0, 0);
    const std::optional<KeyEvent> translated = QtKeyTranslator::translate(event);
    return translated && StandardEditKeys::action(*translated) == StandardEditKeys::Action::copy;
}

} // namespace tavrilune
