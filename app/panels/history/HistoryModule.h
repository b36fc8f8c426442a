#pragma once

class QQmlEngine;

namespace tavrilune::HistoryModule {

// Lets `engine` import Tavrilune.History (and Tavrilune.Design, which it uses).
void install(QQmlEngine& engine);

} // namespace tavrilune::HistoryModule
