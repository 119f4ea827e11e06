#pragma once
// The tools show file names and file bytes as the game does.
#include "platform/shown_text.h"

namespace bravik::tools {

using platform::shownBytes;
using platform::shownName;

}  // namespace bravik::tools
