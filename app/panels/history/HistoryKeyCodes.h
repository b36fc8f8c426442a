#pragma once

#include <cstdint>

// The stored key codes the history surfaces act on (KeyEvent::keyCode).
namespace tavrilune::HistoryKeyCodes {

inline constexpr std::uint32_t returnKey = 36;
inline constexpr std::uint32_t tab = 48;
inline constexpr std::uint32_t space = 49;
inline constexpr std::uint32_t escape = 53;
inline constexpr std::uint32_t keypadEnter = 76;
inline constexpr std::uint32_t left = 123;
inline constexpr std::uint32_t right = 124;
inline constexpr std::uint32_t down = 125;
inline constexpr std::uint32_t up = 126;

} // namespace tavrilune::HistoryKeyCodes
