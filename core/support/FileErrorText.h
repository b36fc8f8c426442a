#pragma once

#include <string>

namespace tavrilune {

// The Chinese sentence shown for a failed file operation with this errno value: the
// few causes a user can act on get their own words, anything else carries the number.
std::string fileErrorText(int errorNumber);

} // namespace tavrilune
