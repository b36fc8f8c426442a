#include "app/panels/history/HistoryModule.h"

#include <QQmlEngine>

#include "app/panels/design/DesignModule.h"

// Generated with the module; it registers the C++ types under Tavrilune.History.
void qml_register_types_Tavrilune_History();

namespace tavrilune::HistoryModule {

void install(QQmlEngine& engine) {
    // Keeps the registration in the link, as the design module does.
    static void (*volatile registration)() = &qml_register_types_Tavrilune_History;
    (void)registration;
    DesignModule::install(engine);
}

} // namespace tavrilune::HistoryModule
