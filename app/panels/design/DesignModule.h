#pragma once

class QQmlEngine;

namespace tavrilune::DesignModule {

// Lets `engine` import Tavrilune.Design, which lives in this program's resources.
void install(QQmlEngine& engine);

} // namespace tavrilune::DesignModule
