#pragma once
// The key gate: the keyboard and the questions party mode puts between the game and the front
// end. The host's own keys always pass. A phone's answer waits until the game reads, and is
// then checked against the question the game asks at that moment (key_gate_rules.h): dropped
// when that question has gone or the phone's seat may not answer it so. The game's waits end
// when a phone's answer arrives, and the screen is handed to the mirror at every read.
#include <cstdint>
#include <deque>
#include <string>

#include "party/key_gate_rules.h"
#include "party/screen_frames.h"
#include "party/server.h"
#include "party/shared_state.h"
#include "platform/machine.h"

namespace bravik::host {
class FrontEndKeyboard;
}

namespace bravik::party {

class KeyGate {
 public:
  // `wakeable`: the front end's keyboard, whose waits a phone's answer ends; without it the
  // gate looks for answers every few milliseconds. `screensFile`: when not empty, each question
  // appends the screen to it as a line of JSON (the browser tests compare the phones with it).
  KeyGate(SharedState& shared, Server& server, platform::Machine& frontEnd, host::FrontEndKeyboard* wakeable,
          std::string screensFile);

  platform::Keyboard& keyboard() { return keys_; }
  // The room's code, as the screens file has it (a line of its own).
  void roomCode(const JoinInfo& join);
  platform::Questions& questions() { return asks_; }
  // Whether this game has come as far as the board: a game that ended before it did was ended
  // at the host's keyboard by an empty first or second name (a phone cannot send one), which
  // is how the host quits the room, as it quits the game alone.
  bool reachedBoard() const { return reachedBoard_; }
  void newGame() { reachedBoard_ = false; }

 private:
  class Keys final : public platform::Keyboard {
   public:
    explicit Keys(KeyGate& gate) : gate_(gate) {}
    std::uint8_t readKey() override;
    bool keyPressed() override;
    bool waitForKey(std::uint32_t milliseconds) override;

   private:
    KeyGate& gate_;
  };
  class Asks final : public platform::Questions {
   public:
    explicit Asks(KeyGate& gate) : gate_(gate) {}
    void ask(const platform::Question& question) override;

   private:
    KeyGate& gate_;
  };

  // True when a phone's codes are ready for the game, taking the next answer in when needed.
  bool phoneReady();
  // Hands a changed screen to the mirror (and the screens file); true when it had changed.
  bool mirror();
  void writeScreenLine();
  std::uint32_t pollMs(std::uint32_t wanted) const;

  SharedState& shared_;
  Server& server_;
  platform::Machine& front_;
  host::FrontEndKeyboard* wakeable_;
  std::string screensFile_;
  Keys keys_{*this};
  Asks asks_{*this};
  std::deque<std::uint8_t> ready_;  // the codes of the answer being read, under askId
  bool reachedBoard_ = false;
  int startPending_ = 0;  // "start" taken at this slot's gallery: its name is the empty one
  std::uint64_t askId_ = 0;
  platform::Question question_;
  ScreenCopy shown_;
  bool shownOnce_ = false;
};

}  // namespace bravik::party
