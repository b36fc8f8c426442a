#pragma once

#include <exception>
#include <string>

namespace tavrilune {

// The sentence a user reads for an error of the storage layer: the Chinese description
// of the store errors, the system's text for a file-system failure.
std::string describeFailure(const std::exception_ptr& failure);

// The same failure for the diagnostic log: what the layer that failed reported, with
// SQLite's result code or the errno where there is one.
std::string diagnosticFailureText(const std::exception_ptr& failure);

} // namespace tavrilune
