#pragma once
// The DOS services this machine answers without a real counterpart: the console interprets
// ANSI itself, so the ANSI driver counts as installed and ANSI.COM is never run; there is no
// FOSSIL serial driver; and one keyboard answers every question of the game, so what it asks
// changes nothing here.
#include "platform/programs.h"
#include "platform/question.h"
#include "platform/serial.h"

namespace bravik::host {

class BuiltInAnsiPrograms final : public platform::Programs {
 public:
  std::uint8_t ansiInstallationCheck() override { return 0xFF; }
  // Never needed here; a call gets "file not found", as DOS would for a missing program.
  int execute(std::string_view, std::string_view) override { return 2; }
};

class NoSerialDriver final : public platform::Serial {
 public:
  std::uint16_t status(std::uint16_t) override { return 0; }
  std::uint16_t initialise(std::uint16_t) override { return 0; }                   // not 1954h: no driver
  std::uint16_t transmit(std::uint8_t, std::uint16_t) override { return 0x8000; }  // timed out
};

class OneKeyboardQuestions final : public platform::Questions {
 public:
  void ask(const platform::Question&) override {}
};

}  // namespace bravik::host
