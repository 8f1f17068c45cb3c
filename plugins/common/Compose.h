// How the plug-ins we ship show transparency: every pixel composed over white, with the same
// rounding in every filter, so that one picture looks the same whichever filter reads it.
#pragma once

#include <cstdint>

constexpr int kPluginBackground = 255;  // white

// Channel value c with alpha a (0 clear .. 255 opaque) over the background, rounded.
inline uint8_t OverBackground(int c, int a) {
  return static_cast<uint8_t>((c * a + kPluginBackground * (255 - a) + 127) / 255);
}
