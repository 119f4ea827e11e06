/*
 * Drives the player with one object that is both its timer and its synthesiser and turns register
 * writes and divisor settings into lines of text. The player is handed that object at
 * construction; writeRegisterLog then fetches the installed handler and calls it directly, so no
 * real time passes. The phase has to be set before each stage, because line() puts the current one
 * in front.
 */
#include "music_tools/register_log.h"

#include <array>
#include <cstdio>
#include <string>

#include "music/player.h"
#include "music/work_area.h"

namespace bravik::music {
namespace {

// A present synthesiser and a timer whose ticks are calls: both print what they are given,
// tagged with the phase the player is in.
class LoggingMachine final : public platform::Timer, public platform::Opl2 {
 public:
  explicit LoggingMachine(std::ostream& out) : out_(out) {}

  void setPhase(std::string phase) { phase_ = std::move(phase); }
  platform::TickHandler* handler() const { return handler_; }

  void write(std::uint8_t reg, std::uint8_t value) override {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%02x %02x", reg, value);
    line(text.data());
  }
  std::uint8_t status() override { return 0x00; }
  void setDivisor(std::uint16_t divisor) override {
    std::array<char, 12> text{};
    std::snprintf(text.data(), text.size(), "pit %04x", divisor);
    line(text.data());
  }
  platform::TickHandler* setHandler(platform::TickHandler* handler) override {
    platform::TickHandler* previous = handler_;
    handler_ = handler;
    return previous;
  }
  // Ticks are plain calls made by writeRegisterLog itself, so none can interrupt the player and
  // there is nothing to hold off.
  void lock() override {}
  void unlock() override {}

 private:
  void line(const char* text) { out_ << phase_ << ' ' << text << '\n'; }

  std::ostream& out_;
  std::string phase_ = "init";
  platform::TickHandler* handler_ = nullptr;
};

}  // namespace

void writeRegisterLog(std::span<const std::uint8_t> module, std::uint32_t ticks, std::ostream& out) {
  LoggingMachine machine(out);
  WorkArea work;
  Player player(machine, machine);
  player.startPlayer(module, work);
  for (std::uint32_t t = 1; t <= ticks; ++t) {
    machine.setPhase(std::to_string(t));
    // Asked for again at each tick, since the handler may be exchanged; with none installed the
    // tick passes silently.
    if (platform::TickHandler* handler = machine.handler()) handler->tick();
  }
  machine.setPhase("stop");
  player.stopPlayer();
}

}  // namespace bravik::music
