#pragma once

#include <cstdint>

// The stored key codes the history surfaces act on (KeyEvent::keyCode).
namespace tavrilune::HistoryKeyCodes {

inline constexpr std::uint32_t f = 3;
inline constexpr std::uint32_t g = 5;
inline constexpr std::uint32_t one = 18;
inline constexpr std::uint32_t two = 19;
inline constexpr std::uint32_t three = 20;
inline constexpr std::uint32_t four = 21;
inline constexpr std::uint32_t returnKey = 36;
inline constexpr std::uint32_t n = 45;
inline constexpr std::uint32_t tab = 48;
inline constexpr std::uint32_t space = 49;
inline constexpr std::uint32_t deleteKey = 51;
inline constexpr std::uint32_t escape = 53;
inline constexpr std::uint32_t keypadEnter = 76;
inline constexpr std::uint32_t left = 123;
inline constexpr std::uint32_t right = 124;
inline constexpr std::uint32_t down = 125;
inline constexpr std::uint32_t up = 126;

} // namespace tavrilune::HistoryKeyCodes
