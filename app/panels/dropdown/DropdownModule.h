#pragma once

class QQmlEngine;

namespace tavrilune::DropdownModule {

// Lets `engine` import Tavrilune.Dropdown and Tavrilune.Design, which live in this
// program's resources.
void install(QQmlEngine& engine);

} // namespace tavrilune::DropdownModule
