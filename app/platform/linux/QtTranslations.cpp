#include "app/platform/linux/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace tavrilune::QtTranslations {

bool installSimplifiedChinese(QCoreApplication& application) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool installed = false;
    // qtbase holds the widgets' texts; qtdeclarative those of Qt Quick's own controls.
    for (const char* catalogue : {"qtbase_zh_CN", "qtdeclarative_zh_CN"}) {
        auto* translator = new QTranslator(&application);
        if (!translator->load(QString::fromLatin1(catalogue), folder)) {
            delete translator;
            continue;
        }
        installed = QCoreApplication::installTranslator(translator) || installed;
    }
    return installed;
}

} // namespace tavrilune::QtTranslations
