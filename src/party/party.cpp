#include "party/party.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "host/front_end_keyboard.h"
#include "party/key_gate.h"
#include "party/music_relay.h"
#include "party/server.h"
#include "party/shared_state.h"
#include "platform/exit.h"

namespace bravik::party {
namespace {

bool listensEverywhere(const std::string& address) { return address == "0.0.0.0" || address == "::"; }

// The address of this computer that phones on its network reach: the first interface that is
// up, not the loopback, with an IPv4 address; 127.0.0.1 when there is none.
std::string lanAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return "127.0.0.1";
  std::string found = "127.0.0.1";
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
    std::array<char, INET_ADDRSTRLEN> text{};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text.data(), text.size()) != nullptr) {
      found = text.data();
      break;
    }
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace

struct Party::State {
  explicit State(PartyOptions options) : shared(std::move(options)) {}
  SharedState shared;
  std::string shownAddress;
  std::unique_ptr<Server> server;  // last: stopped first
};

Party::Party(PartyOptions options) : state_(std::make_unique<State>(std::move(options))) {
  State& s = *state_;
  const PartyOptions& o = s.shared.options;
  s.shownAddress = !o.shownAddress.empty()        ? o.shownAddress
                   : listensEverywhere(o.address) ? lanAddress()
                                                  : o.address;
  s.shared.code = newRoomCode(s.shared.random);
  s.server = std::make_unique<Server>(s.shared);
}

Party::~Party() = default;

JoinInfo Party::joinInfo() const {
  const State& s = *state_;
  std::scoped_lock lock(s.shared.mutex);
  JoinInfo info{s.shownAddress, s.server->port(), s.shared.code, {}};
  const bool v6 = info.address.find(':') != std::string::npos;
  info.url = "http://" + (v6 ? "[" + info.address + "]" : info.address) + ":" + std::to_string(info.port) + "/" +
             info.code + "/";
  return info;
}

std::vector<Phone> Party::phones() const {
  std::scoped_lock lock(state_->shared.mutex);
  return state_->shared.room.phones();
}

void Party::remove(int phoneId) { state_->server->remove(phoneId); }

void Party::onChange(std::function<void()> listener) {
  std::scoped_lock lock(state_->shared.mutex);
  state_->shared.listeners.push_back(std::move(listener));
}

void Party::sendMusic(std::vector<std::uint8_t> frame) { state_->server->sendMusic(std::move(frame)); }

void Party::onMusicSubscribe(std::function<std::vector<std::vector<std::uint8_t>>()> firstFrames) {
  std::scoped_lock lock(state_->shared.mutex);
  state_->shared.musicFirst = std::move(firstFrames);
}

bool Party::musicWanted() const { return state_->server->musicWanted(); }

void Party::play(platform::Machine& frontEnd, const std::function<void(platform::Machine&)>& program) {
  State& s = *state_;
  auto* wakeable = dynamic_cast<host::FrontEndKeyboard*>(&frontEnd.keyboard);
  const char* screens = std::getenv("BRAVIK_PARTY_SCREENS");
  KeyGate gate(s.shared, *s.server, frontEnd, wakeable, screens != nullptr ? screens : "");
  {
    std::scoped_lock lock(s.shared.mutex);
    if (wakeable != nullptr) s.shared.wakeGame = [wakeable] { wakeable->wake(); };
  }
  struct Unhook {
    SharedState& shared;
    ~Unhook() {
      std::scoped_lock lock(shared.mutex);
      shared.wakeGame = nullptr;
    }
  } unhook{s.shared};
  // The music runs through the relay, so that far phones hear it and the ticks run even
  // where the host has no sound device.
  PartyMusic music(*this);
  MusicRelay relay(music, frontEnd.timer, frontEnd.opl2);
  onMusicSubscribe([&relay] { return std::vector<std::vector<std::uint8_t>>{relay.startFrame()}; });
  struct Unsubscribe {
    Party& party;
    ~Unsubscribe() { party.onMusicSubscribe({}); }
  } unsubscribe{*this};
  platform::Machine machine{
      frontEnd.video,          gate.keyboard(),   frontEnd.clock,  frontEnd.random, frontEnd.files,
      frontEnd.standardOutput, frontEnd.programs, frontEnd.serial, relay,           relay,
      gate.questions()};
  gate.roomCode(joinInfo());
  for (;;) {
    try {
      program(machine);
      return;
    } catch (const platform::ProgramExit& exit) {
      // The game's own end after the credits: the room plays on. Too few players (an empty
      // name typed at the host) ends the room as it ends the game alone, and so does anything
      // else (Ctrl+C, the window closed, an error).
      if (exit.status != 0 || !exit.report.empty() || !gate.reachedBoard()) throw;
    }
    gate.newGame();
    {
      std::scoped_lock lock(s.shared.mutex);
      s.shared.previousCode = s.shared.code;
      s.shared.code = newRoomCode(s.shared.random);
      s.shared.room.clearSeats();
      s.shared.answers.clear();
    }
    s.server->roomChanged();
    gate.roomCode(joinInfo());
  }
}

}  // namespace bravik::party
