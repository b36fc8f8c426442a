#include "app/panels/design/DesignModule.h"

#include <QQmlEngine>

// Generated with the module; it registers the C++ types under Tavrilune.Design.
void qml_register_types_Tavrilune_Design();

namespace tavrilune::DesignModule {

void install(QQmlEngine& engine) {
    // Qt runs the registration when the module is first imported; taking its address
    // here keeps the linker from dropping it out of the static library.
    static void (*volatile registration)() = &qml_register_types_Tavrilune_Design;
    (void)registration;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

} // namespace tavrilune::DesignModule
