#pragma once
// The game's own texts that are not fixed by the original: the title line of the board, the
// help lines after a failed ANSI.COM, and the credits screen's thanks and closing lines. The
// pictures and songs are the bravik project's own, so the credits go to it.
#include <string_view>

namespace bravik::flow::texts {

// Row 25 of the board, centred (at most 80 characters).
inline constexpr std::string_view titleLine = "BRaVIK v4.2 by the bravik crew - drink with care!";

// The two help lines after the ANSI.COM warning: one by e-mail, one on a web page.
inline constexpr std::string_view helpByMail = "Still stuck? Mail the bravik crew: help@bravik.invalid";
inline constexpr std::string_view helpOnWeb = "or ask on the bravik page: https://bravik.invalid/help";

// The credits screen, 40 columns at most each.
inline constexpr std::string_view thanksArtist = "Thanks for the graphics: bravik crew";
inline constexpr std::string_view thanksMusician = "Thanks for the music: bravik crew";
inline constexpr std::string_view hadFun = "I hope you had fun playing this game";
inline constexpr std::string_view closingCredit = "BRaVIK 4.2 - made by the bravik crew";

}  // namespace bravik::flow::texts
