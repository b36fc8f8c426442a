#pragma once

#include <cstdint>
#include <string>

namespace tavrilune {

// AT-SPI roles in the system's role names, which the element rules are written in.
namespace AtSpiRoles {

// The role of most text views and many editable fields: whether one line or several is
// a state, not a role.
inline constexpr std::uint32_t text = 61;
// The state bit of a text that holds several lines, in the first word of the state set.
inline constexpr std::uint32_t multiLineState = 17;

// Never empty: a role without a name becomes "atspi:" and its number, so the element
// still counts as having a role.
std::string systemRole(std::uint32_t role, bool multiLine);

} // namespace AtSpiRoles

} // namespace tavrilune
