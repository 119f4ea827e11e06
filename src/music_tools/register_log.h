#pragma once
// The register log of a module: every synthesiser write and timer divisor that starting the
// player, running it for a number of ticks and stopping it produce, one line each. Other
// tools compare against this text, so its format is fixed:
//   init RR VV / init pit DDDD   written by startPlayer before the first tick
//   T RR VV / T pit DDDD         written during tick T (ticks counted from 1)
//   stop pit DDDD / stop RR VV   written by stopPlayer
// RR, VV two and DDDD four lower-case hex digits. The synthesiser is present (status 00h).
#include <cstdint>
#include <ostream>
#include <span>

namespace bravik::music {

void writeRegisterLog(std::span<const std::uint8_t> module, std::uint32_t ticks, std::ostream& out);

}  // namespace bravik::music
