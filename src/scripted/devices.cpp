#include "scripted/devices.h"

#include <stdlib.h>  // mkdtemp

#include <fstream>
#include <system_error>

#include "scripted/input.h"

namespace bravik::scripted {

namespace fs = std::filesystem;

// Adds behind the values still waiting, so several calls build one sequence; returning the object
// lets them be chained.
ScriptedRandom& ScriptedRandom::draws(std::initializer_list<std::uint32_t> values) {
  draws_.insert(draws_.end(), values.begin(), values.end());
  return *this;
}

// The value is checked before it is taken, so either exception leaves both the queue and the log
// as they were.
std::uint32_t ScriptedRandom::below(std::uint32_t bound) {
  std::uint32_t value = 0;
  if (bound != 0) {
    if (draws_.empty())
      throw ScriptExhausted("a random number below " + std::to_string(bound) + " was drawn but none is scripted");
    value = draws_.front();
    if (value >= bound)
      throw ScriptError("scripted random value " + std::to_string(value) + " is not below " +
                        std::to_string(bound));
    draws_.pop_front();
  }
  log_.push_back("random " + std::to_string(bound) + " -> " + std::to_string(value));
  return value;
}

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (fs::temp_directory_path() / "bravik-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, which is why the pattern is a writable
  // string and path_ is set only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "cannot create a temporary folder");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // The error-code overloads are used so that a failed clean-up does not throw out of the
  // destructor.
  std::error_code ec;
  // A test may have made a folder read-only; removing its entries needs it writable.
  for (fs::recursive_directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

namespace {
std::string outcome(std::string event, int error) {
  if (error != 0) event += ": error " + std::to_string(error);
  return event;
}
}  // namespace

// A scripted failure replaces the real read entirely, so the result then carries only the error.
// The event is logged after the outcome is known, for example "read Ansi.dat @65536: error 5".
platform::FileRead ScriptedFiles::read(std::string_view name, platform::OpenMode mode, std::size_t limit,
                                       std::uint64_t offset) {
  platform::FileRead result;
  if (const auto failure = failures_.find(name); failure != failures_.end()) {
    result.error = failure->second;
  } else {
    result = files_.read(name, mode, limit, offset);
  }
  std::string event = (mode == platform::OpenMode::read ? "read " : "read+write ") + std::string(name);
  if (offset != 0) event += " @" + std::to_string(offset);
  log_.push_back(outcome(std::move(event), result.error));
  return result;
}

int ScriptedFiles::replace(std::string_view name, std::span<const std::uint8_t> bytes) {
  const auto failure = failures_.find(name);
  // With a scripted failure the real replace is not called, so the file keeps its old contents.
  const int error = failure != failures_.end() ? failure->second : files_.replace(name, bytes);
  log_.push_back(outcome("replace " + std::string(name), error));
  return error;
}

int ScriptedFiles::lock(std::string_view name) {
  // Scripted failures are not looked up here: the result comes from the folder's own lock.
  const int error = files_.lock(name);
  log_.push_back(outcome("lock " + std::string(name), error));
  return error;
}

void ScriptedFiles::unlock(std::string_view name) {
  files_.unlock(name);
  log_.push_back("unlock " + std::string(name));
}

// Writes straight to the host folder, past the scripted failures, so a name set to fail can still
// be given contents.
void ScriptedFiles::put(const std::string& name, std::span<const std::uint8_t> bytes) {
  fs::create_directories((folder() / name).parent_path());
  std::ofstream out(folder() / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write test file " + name);
}

void ScriptedFiles::put(const std::string& name, std::string_view bytes) {
  put(name, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> ScriptedFiles::get(const std::string& name) const {
  std::ifstream in(folder() / name, std::ios::binary);
  // A file that cannot be opened gives nothing, while an empty file gives an empty vector.
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ScriptedFiles::makeReadOnly(const std::string& name) {
  fs::permissions(folder() / name, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

std::uint8_t ScriptedPrograms::ansiInstallationCheck() {
  log_.push_back("ansi check");
  return ansiAnswer;
}

int ScriptedPrograms::execute(std::string_view program, std::string_view commandTail) {
  std::string event = "execute " + std::string(program);
  if (!commandTail.empty()) event += " " + std::string(commandTail);
  // Logged before the callback runs, so events the callback causes come after this one. With a
  // callback set, executeResult is not used.
  log_.push_back(std::move(event));
  return onExecute ? onExecute(program, commandTail) : executeResult;
}

std::uint16_t ScriptedSerial::status(std::uint16_t portIndex) {
  log_.push_back("serial status " + std::to_string(portIndex));
  return 0;
}

std::uint16_t ScriptedSerial::initialise(std::uint16_t portIndex) {
  log_.push_back("serial init " + std::to_string(portIndex));
  return 0;
}

std::uint16_t ScriptedSerial::transmit(std::uint8_t character, std::uint16_t portIndex) {
  log_.push_back("serial send " + std::to_string(character) + " " + std::to_string(portIndex));
  return 0;
}

void ScriptedTimer::setDivisor(std::uint16_t divisor) {
  divisor_ = divisor;
  log_.push_back("timer divisor " + std::to_string(divisor));
}

platform::TickHandler* ScriptedTimer::setHandler(platform::TickHandler* handler) {
  log_.push_back(handler ? "timer handler set" : "timer handler removed");
  platform::TickHandler* previous = handler_;
  // The handler is only pointed to, not owned; returning the previous one lets the caller put it
  // back.
  handler_ = handler;
  return previous;
}

void ScriptedTimer::unlock() {
  // Locks nest by count, so ticks run again only after as many unlocks as locks.
  if (lockDepth_ == 0) throw ScriptError("timer unlocked while not locked");
  --lockDepth_;
}

int ScriptedTimer::fireTicks(int n) {
  int ran = 0;
  for (int i = 0; i < n; ++i) {
    // Tested on each pass because a tick may itself lock the timer or remove the handler. Blocked
    // ticks are dropped, not saved up: if the third of 5 ticks removes the handler, the result is
    // 3.
    if (handler_ == nullptr || locked()) continue;
    handler_->tick();
    ++ran;
  }
  return ran;
}

namespace {

std::string_view askedName(platform::Asked asked) {
  switch (asked) {
    case platform::Asked::anyKey: return "any key";
    case platform::Asked::gallery: return "gallery";
    case platform::Asked::name: return "name";
    case platform::Asked::guess: return "guess";
    case platform::Asked::yesNo: return "yes or no";
    case platform::Asked::player: return "player";
  }
  return "?";
}

std::string keyList(const platform::KeyCodes& keys) {
  if (keys.isAll()) return "all";
  std::string out;
  // The counter is wider than a byte so that it can reach 256 and end the loop.
  for (unsigned code = 0; code < 256; ++code) {
    if (!keys.contains(static_cast<std::uint8_t>(code))) continue;
    unsigned last = code;
    while (last < 255 && keys.contains(static_cast<std::uint8_t>(last + 1))) ++last;
    // Keys 27, 28, 48, 49 and 50 give "27 28 48-50": at 27 the run ends at 28, below 29, so it is
    // cut back to 27 and 28 gets its own pass.
    if (last < code + 2) last = code;  // runs of three and more only
    if (!out.empty()) out += ' ';
    out += std::to_string(code);
    if (last > code) out += '-' + std::to_string(last);
    code = last;
  }
  return out.empty() ? "none" : out;
}

}  // namespace

std::string describe(const platform::Question& question) {
  std::string out(askedName(question.asked));
  if (question.slot != 0) out += " slot " + std::to_string(question.slot);
  // A player question shows its offers even when there are none, so an empty offer stays visible
  // in a test's table.
  if (question.asked == platform::Asked::player || question.offered != 0) {
    out += " offers ";
    for (int n = 1; n <= 4; ++n)
      if (question.offers(n)) out += static_cast<char>('0' + n);
  }
  if (question.asked == platform::Asked::guess || question.menuKey != 0)
    out += " menu " + std::to_string(question.menuKey);
  if (question.wait == platform::Wait::looks) out += ", looks";
  out += ": " + keyList(question.keys);
  if (question.extended == platform::Extended::dropped) out += ", extended dropped";
  return out;
}

}  // namespace bravik::scripted
