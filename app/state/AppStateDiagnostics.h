#pragma once

#include "app/diagnostics/DiagnosticStateValues.h"

namespace tavrilune {

class AppState;

// The store's values a diagnostics snapshot reports, as they stand now. Main thread.
DiagnosticStateValues diagnosticStateValues(const AppState& state);

} // namespace tavrilune
