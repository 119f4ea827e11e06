#include "terminal/key_decoder.h"

#include <optional>

#include "platform/dos_keys.h"

namespace bravik::terminal {
namespace {

// The PC's codes, shared with the window's key translation.
using platform::dos_keys::ExtendedKey;
using platform::dos_keys::del;
using platform::dos_keys::down;
using platform::dos_keys::end;
using platform::dos_keys::f11;
using platform::dos_keys::f12;
using platform::dos_keys::function;
using platform::dos_keys::home;
using platform::dos_keys::insert;
using platform::dos_keys::left;
using platform::dos_keys::pageDown;
using platform::dos_keys::pageUp;
using platform::dos_keys::right;
using platform::dos_keys::up;

constexpr std::uint8_t esc = 0x1B;
constexpr std::size_t longestSequence = 64;  // a longer CSI is garbage and is dropped
constexpr std::size_t longestString = 4096;  // likewise for DCS/OSC/APC strings

struct Step {
  std::size_t consumed = 0;  // 0: the head is unfinished, wait for more bytes
  std::optional<platform::KeyStroke> key;
  bool interrupt = false;
};

Step consume(std::size_t n) { return Step{n, std::nullopt, false}; }
Step plainKey(std::size_t n, std::uint8_t code) { return Step{n, platform::KeyStroke{code, 0}, false}; }
Step extendedKey(std::size_t n, std::uint8_t scan) { return Step{n, platform::KeyStroke{0, scan}, false}; }

// xterm's modifier parameter is 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8); Meta counts as Alt.
Step modified(std::size_t n, const ExtendedKey& key, int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  const bool shift = (bits & 1) != 0, ctrl = (bits & 4) != 0, alt = (bits & (2 | 8)) != 0;
  return extendedKey(n, platform::dos_keys::withModifiers(key, shift, ctrl, alt));
}

Step altKey(std::size_t n, std::uint8_t byte) {
  if (byte == 0x7F) return extendedKey(n, platform::dos_keys::altBackspace);
  if (const auto scan = platform::dos_keys::altScan(static_cast<char>(byte))) return extendedKey(n, *scan);
  return consume(n);  // an Alt combination the PC has no code for
}

// Numeric parameters of a CSI; nothing when they hold anything but digits and ';'.
std::optional<std::vector<int>> numbers(std::span<const std::uint8_t> params) {
  std::vector<int> values{0};
  bool any = false;
  for (const std::uint8_t b : params) {
    if (b == ';') {
      values.push_back(0);
    } else if (b >= '0' && b <= '9') {
      if (values.back() < 1000) values.back() = values.back() * 10 + (b - '0');
      any = true;
    } else {
      return std::nullopt;
    }
  }
  if (!any && values.size() == 1) values.clear();
  return values;
}

// ESC [ n ~ keys: the VT220 editing keys and the function keys (rxvt's 7/8 for Home/End).
std::optional<ExtendedKey> tildeKey(int n) {
  switch (n) {
    case 1:
    case 7: return home;
    case 2: return insert;
    case 3: return del;
    case 4:
    case 8: return end;
    case 5: return pageUp;
    case 6: return pageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return function(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return function(n - 11);
    case 23: return f11;
    case 24: return f12;
    default: return std::nullopt;
  }
}

// The key a letter final byte names, in both CSI (ESC [ 1 ; m X) and SS3 (ESC O X) form.
std::optional<ExtendedKey> letterKey(std::uint8_t final) {
  switch (final) {
    case 'A': return up;
    case 'B': return down;
    case 'C': return right;
    case 'D': return left;
    case 'H': return home;
    case 'F': return end;
    case 'P': return function(1);
    case 'Q': return function(2);
    case 'R': return function(3);
    case 'S': return function(4);
    default: return std::nullopt;
  }
}

Step csiKey(std::size_t n, std::span<const std::uint8_t> params, std::uint8_t final) {
  const auto values = numbers(params);
  if (!values) return consume(n);  // private or unknown parameters: a reply or an unknown key
  const int first = values->empty() ? 0 : (*values)[0];
  const int modifier = values->size() > 1 ? (*values)[1] : 1;
  if (final == '~') {
    if (const auto key = tildeKey(first)) return modified(n, *key, modifier);
    return consume(n);
  }
  if (final == 'Z') return extendedKey(n, platform::dos_keys::shiftTab);
  if (first > 1) return consume(n);
  if (const auto key = letterKey(final)) return modified(n, *key, modifier);
  return consume(n);
}

// ESC [ ... : parameter bytes 30h-3Fh, intermediates 20h-2Fh, one final byte 40h-7Eh.
Step parseCsi(std::span<const std::uint8_t> in) {
  if (in.size() < 3) return {};
  if (in[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A .. E
    if (in.size() < 4) return {};
    if (in[3] >= 'A' && in[3] <= 'E') return extendedKey(4, function(in[3] - 'A' + 1).plain);
    return consume(4);
  }
  std::size_t i = 2;
  while (i < in.size() && in[i] >= 0x30 && in[i] <= 0x3F) ++i;
  const std::size_t paramsEnd = i;
  while (i < in.size() && in[i] >= 0x20 && in[i] <= 0x2F) ++i;
  if (i == in.size()) return in.size() >= longestSequence ? consume(in.size()) : Step{};
  const std::uint8_t final = in[i];
  if (final < 0x40 || final > 0x7E) return consume(i);  // broken off: drop what came so far
  if (paramsEnd != i) return consume(i + 1);            // intermediates: no key uses them
  return csiKey(i + 1, in.subspan(2, paramsEnd - 2), final);
}

// ESC O X: application cursor and keypad mode, which an earlier program may have left on.
Step parseSs3(std::span<const std::uint8_t> in, bool force) {
  if (in.size() < 3) return force ? altKey(2, 'O') : Step{};
  const std::uint8_t final = in[2];
  if (final < 0x40 || final > 0x7E) return altKey(2, 'O');
  if (const auto key = letterKey(final)) return extendedKey(3, key->plain);
  if (final == 'M') return plainKey(3, 13);  // keypad Enter
  if (final >= 'p' && final <= 'y') return plainKey(3, static_cast<std::uint8_t>('0' + final - 'p'));
  switch (final) {
    case 'j': return plainKey(3, '*');
    case 'k': return plainKey(3, '+');
    case 'm': return plainKey(3, '-');
    case 'n': return plainKey(3, '.');
    case 'o': return plainKey(3, '/');
    default: return consume(3);
  }
}

// DCS, OSC, APC, PM, SOS: a terminal's reply or report, ended by ST (ESC \) or BEL. Nothing
// of it may reach the game.
Step parseString(std::span<const std::uint8_t> in, bool force) {
  for (std::size_t i = 2; i < in.size(); ++i) {
    if (in[i] == 0x07) return consume(i + 1);
    if (in[i] == esc) {
      if (i + 1 == in.size()) break;
      return consume(in[i + 1] == '\\' ? i + 2 : i);
    }
  }
  if (in.size() >= longestString) return consume(in.size());
  if (!force) return {};
  return in.size() == 2 ? altKey(2, in[1]) : consume(in.size());
}

Step parseEscape(std::span<const std::uint8_t> in, bool force) {
  if (in.size() < 2) return force ? plainKey(1, 27) : Step{};
  const std::uint8_t next = in[1];
  switch (next) {
    case '[': {
      if (in.size() == 2 && force) return consume(2);  // Alt+[ has no PC code
      const Step s = parseCsi(in);
      if (s.consumed == 0 && force) return consume(in.size());
      return s;
    }
    case 'O': return parseSs3(in, force);
    case 'P':
    case ']':
    case '_':
    case '^':
    case 'X': return parseString(in, force);
    default: break;
  }
  if (next >= 0x20 && next <= 0x7F) return altKey(2, next);
  return plainKey(1, 27);  // Esc, then whatever the next byte starts
}

// One UTF-8 character, checked as RFC 3629 asks; an invalid byte is dropped on its own.
Step parseUtf8(std::span<const std::uint8_t> in, bool force, platform::CodePage codePage) {
  const std::uint8_t lead = in[0];
  std::size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return consume(1);
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == in.size()) return force ? consume(1) : Step{};
    const std::uint8_t b = in[i];
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (i == 1 && lead == 0xE0) low = 0xA0;   // overlong
    if (i == 1 && lead == 0xED) high = 0x9F;  // surrogates
    if (i == 1 && lead == 0xF0) low = 0x90;   // overlong
    if (i == 1 && lead == 0xF4) high = 0x8F;  // above U+10FFFF
    if (b < low || b > high) return consume(1);
    value = (value << 6) | (b & 0x3Fu);
  }
  if (const int byte = codePage.typed(value); byte >= 0) return plainKey(length, static_cast<std::uint8_t>(byte));
  return consume(length);  // no form in the code page: the key is dropped
}

Step parse(std::span<const std::uint8_t> in, bool force, platform::CodePage codePage) {
  const std::uint8_t b = in[0];
  if (b == esc) return parseEscape(in, force);
  if (b == 0x03) return Step{1, std::nullopt, true};
  if (b == 0x00) return extendedKey(1, platform::dos_keys::ctrlSpace);
  if (b == 0x0A) return plainKey(1, 13);  // a terminal that sends LF for Enter
  if (b == 0x7F) return plainKey(1, 8);   // most terminals' Backspace
  if (b < 0x80) return plainKey(1, b);
  return parseUtf8(in, force, codePage);
}

}  // namespace

void KeyDecoder::feed(std::span<const std::uint8_t> bytes, std::uint64_t nowMs, DecodedInput& out) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  decode(nowMs, false, out);
}

void KeyDecoder::expire(std::uint64_t nowMs, DecodedInput& out) {
  if (waiting_ && nowMs >= pendingSince_ + escapeTimeoutMs) decode(nowMs, true, out);
}

std::optional<std::uint64_t> KeyDecoder::deadline() const {
  if (!waiting_) return std::nullopt;
  return pendingSince_ + escapeTimeoutMs;
}

void KeyDecoder::decode(std::uint64_t nowMs, bool force, DecodedInput& out) {
  std::size_t pos = 0;
  while (pos < pending_.size()) {
    const Step step = parse(std::span(pending_).subspan(pos), force, codePage_);
    if (step.consumed == 0) break;
    force = false;  // only the tail that waited is settled by the timeout
    pos += step.consumed;
    if (step.key) out.keys.push_back(*step.key);
    if (step.interrupt) out.interrupt = true;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pos));
  if (pending_.empty()) {
    waiting_ = false;
  } else if (!waiting_ || pos > 0) {
    waiting_ = true;
    pendingSince_ = nowMs;
  }
}

}  // namespace bravik::terminal
