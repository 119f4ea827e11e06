#pragma once
// The 80x25 text screen as UTF-8 with SGR colours, for a terminal without the game's own
// front end, or as plain glyphs.
#include <string>

#include "platform/code_page.h"
#include "platform/video.h"

namespace bravik::tools::ansidat {

std::string screenAsText(const platform::VideoState& video, bool colours, platform::CodePage codePage);

}  // namespace bravik::tools::ansidat
