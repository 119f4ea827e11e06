#pragma once
// Party mode: the phones of the players in the room as their controllers. The host serves the
// controller page over HTTP and the game over a WebSocket (Boost.Beast on Boost.Asio, one
// thread of its own), gives each joined phone a seat, lets a phone's key through only when the
// game asks that phone's player for it, and mirrors the screen to the phones that want it.
//
// Threads: the server runs on its own thread; play() runs the game on the caller's thread.
// Every public function may be called from any thread; the listeners are called on the
// server's thread and must return quickly (wake the front end, copy what they need).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/machine.h"

namespace bravik::host {
class FrontEndKeyboard;
}

namespace bravik::party {

struct PartyOptions {
  std::string address = "0.0.0.0";  // where to listen; all addresses lets the phones reach it
  std::uint16_t port = 8642;        // 0: any free port (tests)
  // The origin a reverse proxy serves the page from (https://party.example.org), taken besides
  // the host's own; empty: only the host's own.
  std::string origin;
  std::filesystem::path pageFolder;  // the controller page's files
  platform::CodePage codePage = platform::CodePage::cp437();
  // The address shown to the players in the link; empty: found from the network interfaces.
  std::string shownAddress;
};

struct PartyError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How to join, as the panels show it.
struct JoinInfo {
  std::string address;  // the LAN address the phones reach (or 127.0.0.1 without a network)
  std::uint16_t port = 0;
  std::string code;  // the room code of this game
  std::string url;   // http://address:port/CODE/ (the QR code's text)
};

// One joined phone, connected or waiting to come back with its token.
struct Phone {
  int id = 0;        // stable while the phone is in the room; what remove() takes
  int seat = 0;      // 1..4, 0: no seat in this game
  std::string name;  // the player's name as typed on the phone (UTF-8), empty before
  bool connected = false;
};

class Party {
 public:
  // Listens and starts the server's thread; throws PartyError when it cannot listen.
  explicit Party(PartyOptions options);
  ~Party();
  Party(const Party&) = delete;
  Party& operator=(const Party&) = delete;

  JoinInfo joinInfo() const;
  // In the order they joined.
  std::vector<Phone> phones() const;
  // Closes the phone's connection, forgets its token and frees its seat (which the host's
  // keyboard can still play).
  void remove(int phoneId);

  // Called on the server's thread after the join info or the phones changed (a new code, a
  // phone joined, left, took a seat, was named). More than one may be added.
  void onChange(std::function<void()> listener);

  // Music for the phones that asked for it: one binary frame, sent as it is (the first byte
  // says what it is: 16 and up). Any thread; frames are queued in order.
  void sendMusic(std::vector<std::uint8_t> frame);
  // The frames a phone gets first when it asks for the music (the chip as it stands), made on
  // the server's thread.
  void onMusicSubscribe(std::function<std::vector<std::vector<std::uint8_t>>()> firstFrames);
  // True while some connected phone wants the music.
  bool musicWanted() const;

  // Runs the program on the front end's machine with the phones' keys gated in and the screen
  // mirrored, game after game: when the program ends by itself, a new room code is drawn and
  // it starts again with the same phones. Returns only when the program ends otherwise (an
  // exception other than a clean ProgramExit goes through). `frontEnd`'s keyboard, when it is
  // the front end's, is woken by a phone's key.
  void play(platform::Machine& frontEnd, const std::function<void(platform::Machine&)>& program);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace bravik::party
