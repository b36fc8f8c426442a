#pragma once

#include <ostream>
#include <string>

#include "core/diagnostics/DiagnosticLog.h"

namespace tavrilune {

// A line the managers under test logged, as the tests expect it.
struct LogLine {
    DiagnosticLogLevel level;
    std::string message;
    friend bool operator==(const LogLine&, const LogLine&) = default;
    friend void PrintTo(const LogLine& line, std::ostream* out) { *out << rawValue(line.level) << " " << line.message; }
};

} // namespace tavrilune
