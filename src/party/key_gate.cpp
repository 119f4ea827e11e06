/*
 * Merges answers sent by phones into the key codes that come from the front end's keyboard.
 * Asks::ask() publishes a question under a new id; phoneReady() turns queued answers carrying that
 * id into codes in ready_, and Keys hands those out before it looks at the keyboard. Reading,
 * polling and waiting for keys also copy a changed screen to the shared state. That state is
 * touched under shared_.mutex, and the server is told after the mutex is released.
 */
#include "party/key_gate.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include "host/front_end_keyboard.h"

namespace bravik::party {
namespace {

// Without a wakeable front end, how often the gate looks for a phone's answer.
constexpr std::uint32_t pollStepMs = 10;

std::string hex(const ScreenCopy& screen) {
  constexpr std::string_view digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < screen.cellBytes(); ++i) {
    out.push_back(digits[screen.cells[i] >> 4]);
    out.push_back(digits[screen.cells[i] & 0xF]);
  }
  return out;
}

}  // namespace

KeyGate::KeyGate(SharedState& shared, Server& server, platform::Machine& frontEnd,
                 host::FrontEndKeyboard* wakeable, std::string screensFile)
    : shared_(shared),
      server_(server),
      front_(frontEnd),
      wakeable_(wakeable),
      screensFile_(std::move(screensFile)) {}

// Without a wakeable front end a wait of 60000 ms is cut to 10, so callers loop and look again for
// phones' answers.
std::uint32_t KeyGate::pollMs(std::uint32_t wanted) const {
  return wakeable_ != nullptr ? wanted : std::min(wanted, pollStepMs);
}

bool KeyGate::phoneReady() {
  if (!ready_.empty()) return true;
  bool renamed = false;
  {
    std::scoped_lock lock(shared_.mutex);
    while (ready_.empty() && !shared_.answers.empty()) {
      const PhoneAnswer answer = std::move(shared_.answers.front());
      shared_.answers.pop_front();
      if (answer.ask != shared_.askId) continue;  // the question it answered has gone
      PhoneRecord* phone = shared_.room.find(answer.phone);
      const int seat = phone != nullptr ? phone->seat : 0;
      const auto codes = answer.isName ? codesForName(shared_.question, seat, answer.name)
                                       : codesForKey(shared_.question, seat, answer.key);
      // An answer with no codes for this question is dropped and renames nobody.
      if (!codes) continue;
      ready_.assign(codes->begin(), codes->end());
      // Remembered so that ask() can answer a name question for the same slot itself.
      if (!answer.isName && answer.key == PhoneKey::start && shared_.question.asked == platform::Asked::gallery)
        startPending_ = shared_.question.slot;
      if (answer.isName && phone != nullptr) {
        phone->name = shownName(answer.name, shared_.options.codePage);
        renamed = true;
      }
    }
  }
  // The phones' list of seats shows the name taken.
  if (renamed) server_.roomChanged();
  return !ready_.empty();
}

bool KeyGate::mirror() {
  const ScreenCopy now = ScreenCopy::of(front_.video);
  // shownOnce_ makes the first screen count as changed even if it equals the initial shown_.
  if (shownOnce_ && now == shown_) return false;
  shown_ = now;
  shownOnce_ = true;
  {
    std::scoped_lock lock(shared_.mutex);
    shared_.screen = now;
    // Raised under the same lock as the screen is stored, so the two match for a reader holding
    // it.
    ++shared_.screenVersion;
  }
  server_.screenChanged();
  if (!screensFile_.empty() && askId_ != 0) writeScreenLine();
  return true;
}

std::uint8_t KeyGate::Keys::readKey() {
  for (;;) {
    gate_.mirror();
    if (gate_.phoneReady()) {
      const std::uint8_t code = gate_.ready_.front();
      gate_.ready_.pop_front();
      return code;
    }
    if (gate_.front_.keyboard.keyPressed()) return gate_.front_.keyboard.readKey();
    // The result is not needed: the loop checks phones and keyboard again, and the minute only
    // bounds one wait.
    gate_.front_.keyboard.waitForKey(gate_.pollMs(60'000));
  }
}

bool KeyGate::Keys::keyPressed() {
  gate_.mirror();
  return gate_.phoneReady() || gate_.front_.keyboard.keyPressed();
}

bool KeyGate::Keys::waitForKey(std::uint32_t milliseconds) {
  using namespace std::chrono;
  // Fixed once, so short waits do not stretch the whole: 25 ms without a wakeable front end become
  // about 10, 10 and 5.
  const auto deadline = steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    gate_.mirror();
    if (gate_.phoneReady()) return true;
    const auto left = duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return gate_.front_.keyboard.keyPressed();
    if (gate_.front_.keyboard.waitForKey(gate_.pollMs(static_cast<std::uint32_t>(left)))) return true;
  }
}

void KeyGate::Asks::ask(const platform::Question& question) {
  std::uint64_t id = 0;
  bool seated = false;
  {
    std::scoped_lock lock(gate_.shared_.mutex);
    gate_.shared_.question = question;
    // Raised in the same locked block as the question, so answers to the earlier one no longer
    // match.
    id = ++gate_.shared_.askId;
    seated = gate_.shared_.room.giveSeat(question);
  }
  if (question.asked == platform::Asked::guess) gate_.reachedBoard_ = true;
  // The codes of an answer to the question before are not read under this one; but the name
  // after a "start" at the gallery is the empty one.
  gate_.ready_.clear();
  if (gate_.startPending_ != 0 && question.asked == platform::Asked::name &&
      question.slot == gate_.startPending_) {
    const auto empty = emptyNameCodes();
    gate_.ready_.assign(empty.begin(), empty.end());
  }
  // Cleared whatever was asked, so a start at the gallery affects only the next question.
  gate_.startPending_ = 0;
  // Set before mirror(), which writes the screen line from these two.
  gate_.askId_ = id;
  gate_.question_ = question;
  gate_.front_.questions.ask(question);
  const bool changed = gate_.mirror();  // a changed screen has written its line under this question
  if (seated) gate_.server_.roomChanged();
  else gate_.server_.askChanged();
  if (!changed && !gate_.screensFile_.empty()) gate_.writeScreenLine();
}

void KeyGate::roomCode(const JoinInfo& join) {
  if (screensFile_.empty()) return;
  std::ofstream out(screensFile_, std::ios::app);
  out << "{\"code\":\"" << join.code << "\",\"url\":\"" << join.url << "\"}\n";
}

void KeyGate::writeScreenLine() {
  // Opened to append and closed again at each call, so a line is handed to the file before this
  // returns.
  std::ofstream out(screensFile_, std::ios::app);
  out << "{\"ask\":" << askId_ << ",\"what\":\"" << askedName(question_.asked) << "\",\"slot\":" << question_.slot
      << ",\"mode\":" << static_cast<int>(shown_.mode) << ",\"cells\":\"" << hex(shown_) << "\",\"cursor\":["
      << static_cast<int>(shown_.cursorColumn) << ',' << static_cast<int>(shown_.cursorRow) << ','
      << shown_.cursorShape << "]}\n";
}

}  // namespace bravik::party
