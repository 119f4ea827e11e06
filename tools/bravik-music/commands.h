#pragma once
// The sub-commands of bravik-music. Each takes the arguments after its own name and returns
// the exit status.
#include <span>
#include <string_view>

namespace bravik::tools {

using Arguments = std::span<const std::string_view>;

int logCommand(Arguments args);     // the register writes of N ticks, one per line
int infoCommand(Arguments args);    // instruments, order list, patterns, length
int renderCommand(Arguments args);  // a WAV file through the emulator
int vgmCommand(Arguments args);     // the register stream as a VGM file
int playCommand(Arguments args);    // through the sound card, with a live view
int buildCommand(Arguments args);   // module source text to .amd
int dumpCommand(Arguments args);    // .amd to module source text
int checkCommand(Arguments args);   // what a listener would hear wrong in a song

}  // namespace bravik::tools
