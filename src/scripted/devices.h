#pragma once
// The scripted machine's other services. Each call the game makes is appended to one ordered
// event log of short strings ("read bravik.cfg", "execute ANSI.COM /U", "timer divisor 23863",
// ...), so a scenario test can check what happened and in which order.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/dos_files.h"
#include "platform/opl2.h"
#include "platform/programs.h"
#include "platform/question.h"
#include "platform/random.h"
#include "platform/serial.h"
#include "platform/timer.h"

namespace bravik::scripted {

using EventLog = std::vector<std::string>;

// Events: "randomize", "random <bound> -> <value>".
class ScriptedRandom : public platform::Random {
 public:
  explicit ScriptedRandom(EventLog& log) : log_(log) {}
  ScriptedRandom& draws(std::initializer_list<std::uint32_t> values);
  void randomize() override { log_.push_back("randomize"); }
  // The next scripted value, which must be below the bound (ScriptError otherwise); bound 0
  // gives 0 and takes no value. ScriptExhausted when none is left.
  std::uint32_t below(std::uint32_t bound) override;
  std::size_t pending() const { return draws_.size(); }

 private:
  EventLog& log_;
  std::deque<std::uint32_t> draws_;
};

// A fresh folder under the system's temporary directory, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// DosFiles over a temporary folder. Events: "read <name>" ("read <name> @<offset>" from a later
// offset), "read+write <name>", "replace <name>", "lock <name>", "unlock <name>", each followed
// by ": error N" when it failed.
class ScriptedFiles : public platform::Files {
 public:
  explicit ScriptedFiles(EventLog& log) : log_(log), files_(folder_.path()) {}
  platform::FileRead read(std::string_view name, platform::OpenMode mode, std::size_t limit,
                          std::uint64_t offset = 0) override;
  int replace(std::string_view name, std::span<const std::uint8_t> bytes) override;
  int lock(std::string_view name) override;
  void unlock(std::string_view name) override;

  // Test set-up and checks; not logged. Names are host paths inside the folder (folders made).
  void put(const std::string& name, std::span<const std::uint8_t> bytes);
  void put(const std::string& name, std::string_view bytes);
  std::optional<std::vector<std::uint8_t>> get(const std::string& name) const;
  void makeReadOnly(const std::string& name);
  // From now on every read or replace of exactly this name fails with the DOS error.
  void fail(const std::string& name, int dosError) { failures_[name] = dosError; }
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  EventLog& log_;
  TemporaryFolder folder_;
  host::DosFiles files_;
  std::map<std::string, int, std::less<>> failures_;
};

// Events: "ansi check", "execute <program> <tail>" (no blank when the tail is empty).
class ScriptedPrograms : public platform::Programs {
 public:
  explicit ScriptedPrograms(EventLog& log) : log_(log) {}
  std::uint8_t ansiAnswer = 0xFF;  // FFh: a driver is installed
  int executeResult = 0;
  // Runs after the execution is logged, e.g. to install the driver; its result is returned.
  std::function<int(std::string_view program, std::string_view tail)> onExecute;

  std::uint8_t ansiInstallationCheck() override;
  int execute(std::string_view program, std::string_view commandTail) override;

 private:
  EventLog& log_;
};

// No FOSSIL driver: every function returns 0. Events: "serial status P", "serial init P",
// "serial send C P".
class ScriptedSerial : public platform::Serial {
 public:
  explicit ScriptedSerial(EventLog& log) : log_(log) {}
  std::uint16_t status(std::uint16_t portIndex) override;
  std::uint16_t initialise(std::uint16_t portIndex) override;
  std::uint16_t transmit(std::uint8_t character, std::uint16_t portIndex) override;

 private:
  EventLog& log_;
};

// Events: "timer divisor N", "timer handler set", "timer handler removed".
class ScriptedTimer : public platform::Timer {
 public:
  explicit ScriptedTimer(EventLog& log) : log_(log) {}
  void setDivisor(std::uint16_t divisor) override;
  platform::TickHandler* setHandler(platform::TickHandler* handler) override;
  void lock() override { ++lockDepth_; }
  void unlock() override;  // ScriptError when not locked

  // Runs the installed handler n times (none while locked or with no handler); returns how
  // many ticks ran.
  int fireTicks(int n);
  platform::TickHandler* handler() const { return handler_; }
  std::uint16_t divisor() const { return divisor_; }
  bool locked() const { return lockDepth_ > 0; }

 private:
  EventLog& log_;
  platform::TickHandler* handler_ = nullptr;
  std::uint16_t divisor_ = 0;
  int lockDepth_ = 0;
};

// Every question the game asks, in order. Kept apart from the event log, whose positions
// scenario tests count on; describe() gives each a line for a test's table.
class ScriptedQuestions : public platform::Questions {
 public:
  void ask(const platform::Question& question) override { asked.push_back(question); }
  std::vector<platform::Question> asked;
};

// "guess slot 2 menu 171: 27 72 80 171", "name slot 1: 8 13 32-255, extended dropped",
// "player slot 1 offers 24: 50 52", "any key, looks: all": what, for whom, the keys (as
// codes, runs of three and more as ranges), and what differs from a taken key with extended
// keys as two codes.
std::string describe(const platform::Question& question);

// Register writes kept in order (not in the event log: songs make thousands).
class ScriptedOpl2 : public platform::Opl2 {
 public:
  std::uint8_t statusValue = 0x00;  // a card that passes the presence test; FFh: absent
  std::vector<std::pair<std::uint8_t, std::uint8_t>> writes;

  void write(std::uint8_t reg, std::uint8_t value) override { writes.emplace_back(reg, value); }
  std::uint8_t status() override { return statusValue; }
};

}  // namespace bravik::scripted
