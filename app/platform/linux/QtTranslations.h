#pragma once

class QCoreApplication;

namespace tavrilune::QtTranslations {

// Loads Qt's own Simplified Chinese texts (the widget dialogs' columns, buttons and
// places, the standard context menus), so that they speak the interface's language
// whatever the desktop's locale is. The translator belongs to `application`. False when
// the translations are not installed: Qt's texts then stay in English.
bool installSimplifiedChinese(QCoreApplication& application);

} // namespace tavrilune::QtTranslations
