#pragma once

#include <string>
#include <string_view>

#include "core/diagnostics/DiagnosticExport.h"

namespace tavrilune::FeedbackMailPolicy {

// The feedback mailbox.
inline constexpr std::string_view recipient = "feedback@tavrilune.example";

// "Tavrilune 反馈 v<version> (<build>)".
std::string subject(const DiagnosticExportSnapshot& snapshot);

// The report template, a status line about the running program and a note on the
// diagnostics file: attached when `attachesLog`, otherwise to be added by the user.
std::string body(const DiagnosticExportSnapshot& snapshot, bool attachesLog);

// "mailto:<recipient>?subject=…&body=…". Every byte outside the unreserved URL set is
// percent-encoded, blanks as %20 and "+" as %2B, so that mail programs which read "+"
// as a blank still decode the exact subject and body.
std::string mailtoURL(std::string_view subject, std::string_view body);
std::string mailtoURL(std::string_view recipient, std::string_view subject, std::string_view body);

} // namespace tavrilune::FeedbackMailPolicy
