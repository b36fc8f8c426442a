#include "app/state/AppStateDiagnostics.h"

#include "app/state/AppState.h"

namespace tavrilune {

DiagnosticStateValues diagnosticStateValues(const AppState& state) {
    const AppSettings& settings = state.settings();
    return DiagnosticStateValues{settings.historyHotKey,       settings.todoHotKey,          settings.collageHotKey,
                                 settings.screenshotHotKey,    settings.ocrScreenshotHotKey, settings.quickActions,
                                 state.persistenceLoadState(), state.hotKeyMessage()};
}

} // namespace tavrilune
