#pragma once
// Which phone may answer what the game asks, and the codes its answer becomes: the table of
// party mode's waits. Pure, so that every question and seat is a line of a test.
//
// The host's own keyboard is not gated. A phone with no seat answers nothing. The shared waits
// (Asked::anyKey: the logo, a result, the status screen, the high scores, the credits) take
// "go" from any seated phone; every other question is its slot's: the player being registered,
// the turn holder. "start" ends the registration from any seated phone once two players are in
// (the registration of the third or fourth slot), standing for the empty name: at that slot's
// gallery it takes the picture, and the name that follows is then the empty one
// (emptyNameCodes, which the gate hands at once).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/question.h"

namespace bravik::party {

enum class PhoneKey : std::uint8_t { up, down, enter, esc, menu, yes, no, one, two, three, four, go, start };

// The protocol's names ("up", "1", "go" ...).
std::optional<PhoneKey> phoneKeyNamed(std::string_view name);
std::string_view phoneKeyName(PhoneKey key);
std::string_view askedName(platform::Asked asked);

// The codes the game reads for the phone's key under the question, or nothing when the phone
// of `seat` may not answer it with that key.
std::optional<std::vector<std::uint8_t>> codesForKey(const platform::Question& question, int seat, PhoneKey key);

// The codes of a name typed on a phone (already in the code page, at most the name's
// capacity): the line emptied of what the keyboard may have typed, the name, Enter. Nothing
// when that phone may not name this slot, or when the name is empty (which would end the
// registration: "start" does that).
std::optional<std::vector<std::uint8_t>> codesForName(const platform::Question& question, int seat,
                                                      const std::vector<std::uint8_t>& name);

// The empty name: the line emptied, Enter.
std::vector<std::uint8_t> emptyNameCodes();

// The keys the phone of `seat` may send now, for its buttons.
std::vector<PhoneKey> keysFor(const platform::Question& question, int seat);
bool canStart(const platform::Question& question, int seat);

}  // namespace bravik::party
