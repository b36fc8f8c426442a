#include "app/panels/dropdown/DropdownModule.h"

#include <QQmlEngine>

#include "app/panels/design/DesignModule.h"

// Generated with the module; it registers the C++ types under Tavrilune.Dropdown.
void qml_register_types_Tavrilune_Dropdown();

namespace tavrilune::DropdownModule {

void install(QQmlEngine& engine) {
    // Qt runs the registration when the module is first imported; taking its address
    // here keeps the linker from dropping it out of the static library.
    static void (*volatile registration)() = &qml_register_types_Tavrilune_Dropdown;
    (void)registration;
    DesignModule::install(engine);
}

} // namespace tavrilune::DropdownModule
