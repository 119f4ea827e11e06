// bravik-music play FILE: plays a module (or a VGM file of YM3812 writes) through the sound
// card, with a live view in the terminal: song position, row, each channel's note and level.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "host/sound_device.h"
#include "music/module_format.h"
#include "music/player.h"
#include "music/work_area.h"
#include "opl2/tables.h"
#include "support/text.h"
#include "tune.h"

namespace bravik::tools {
namespace {

// Plays a tune on the sound device while the calling thread shows its progress. Either the module
// player or a VGM player is attached to the device; perform() then loops, taking a Frame through
// device.inspect, drawing it and waiting briefly for a key. The device's counters do not begin
// with the song, so startOf() records them beforehand and later readings are taken relative to
// that. KeyMode holds the terminal settings for the duration, and the players are detached before
// they are destroyed.
int playUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: bravik-music play FILE [--seconds S | --loops N]\n\n"
               "Plays FILE (an AMD module, or a VGM file of YM3812 commands) through the sound\n"
               "card. On a terminal it shows the song position, the row and each channel's note\n"
               "and level; q (or Esc) quits. Without --seconds or --loops a module plays until q\n"
               "on a terminal, and once through otherwise.\n");
  return out == stdout ? 0 : 2;
}

// The terminal in single-key mode for as long as it lives, the cursor hidden.
class KeyMode {
 public:
  // Active only if standard input is a terminal whose settings could be saved; otherwise the
  // terminal is left untouched and the destructor has nothing to restore.
  KeyMode() : active_(isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved_) == 0) {
    if (!active_) return;
    termios raw = saved_;
    // Without ISIG, Ctrl-C arrives as byte 3 instead of a signal, so playback ends through the
    // normal path and the destructor restores the terminal.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    // With both values 0, read() returns at once when no key is waiting, which is what ends the
    // loop in quitWithin.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    std::printf("\x1b[?25l\x1b[2J");
  }
  ~KeyMode() {
    if (!active_) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    std::printf("\x1b[?25h\n");
    std::fflush(stdout);
  }
  // A copy would restore the terminal a second time, possibly while the other object still needs
  // it.
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;
  bool active() const { return active_; }

  // Waits up to ms for a key; true when it asks to quit (q, Q, Esc, Ctrl-C).
  bool quitWithin(int ms) const {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    // Without a terminal this is just a sleep that sets the pace of perform(); only a failed or
    // interrupted wait counts as quitting.
    if (!active_) return poll(nullptr, 0, ms) < 0;
    if (poll(&in, 1, ms) <= 0) return false;
    char c = 0;
    // Takes all waiting keys, so that other keys typed before a q do not delay it.
    while (read(STDIN_FILENO, &c, 1) == 1)
      if (c == 'q' || c == 'Q' || c == 27 || c == 3) return true;
    return false;
  }

 private:
  // Must stay declared before active_: members are initialised in declaration order, and the
  // initialiser of active_ fills this one through tcgetattr.
  termios saved_{};
  bool active_;
};

struct ChannelView {
  std::string note;
  double level = 0;  // 0..1
};

// What the chip's registers and envelopes say of channel c.
ChannelView channelView(const opl2::Chip& chip, int c) {
  // Slots come in groups of six for three channels, three modulators and then their carriers.
  // Channel 4 gives 1 * 6 + 1 = 7, with its carrier at 10.
  const int modulator = (c / 3) * 6 + c % 3;
  const auto attenuation = [&](int slot) {
    const int tl =
        chip.registerValue(static_cast<std::uint8_t>(0x40 + opl2::slotOffset[static_cast<std::size_t>(slot)])) &
        0x3F;
    // The total level counts in 0.75 dB steps, four times as coarse as the envelope, hence the
    // factor 4.
    return chip.envelope(slot) + 4 * tl;  // both in 0.1875 dB steps
  };
  int att = attenuation(modulator + 3);
  // With bit 0 of C0h set, the modulator is heard directly beside the carrier, so the louder one,
  // with less attenuation, decides the level.
  if ((chip.registerValue(static_cast<std::uint8_t>(0xC0 + c)) & 1) != 0)
    att = std::min(att, attenuation(modulator));
  const std::uint8_t a0 = chip.registerValue(static_cast<std::uint8_t>(0xA0 + c));
  const std::uint8_t b0 = chip.registerValue(static_cast<std::uint8_t>(0xB0 + c));
  ChannelView view;
  const bool on = (b0 & 0x20) != 0;
  // The frequency number has ten bits, the top two in B0h, with the block above them and key-on at
  // bit 5. A0h = 41h and B0h = 32h give number 241h in block 4, key on.
  view.note = on ? noteName(a0 | ((b0 & 3u) << 8), (b0 >> 2) & 7u) : "---";
  // 256 steps of 0.1875 dB make 48 dB. An attenuation of 64 steps, 12 dB, gives 0.75. A released
  // note can still show a level while its name is already "---".
  view.level = std::clamp(1.0 - att / 256.0, 0.0, 1.0);  // a 48 dB scale
  return view;
}

// A copy of what the view needs, so that drawing happens outside device.inspect. The position,
// pattern, row, speed and song length are filled in only for a module.
struct Frame {
  std::uint64_t samples = 0;
  bool module = false;
  std::uint8_t position = 0, pattern = 0, row = 0, speed = 0;
  std::uint8_t songLength = 0;
  double tickHz = 0;
  ChannelView channels[9];
};

// Builds the whole screen in one string and writes it at once. It moves the cursor home instead of
// clearing, so each line ends by erasing what a longer earlier line left behind.
void draw(const Tune& tune, const Frame& f, std::uint32_t rate, double latency) {
  std::string out = "\x1b[H";
  char line[160];
  // Song time counts in samples at the chip's rate; the output rate passed in is only displayed.
  const double seconds = static_cast<double>(f.samples) / card::SoundClock::sampleRate;
  std::snprintf(line, sizeof line, "bravik-music play  %s  (%u Hz, %.0f ms)\x1b[K\n\n",
                shownName(tune.file).c_str(), rate, latency * 1000);
  out += line;
  if (f.module)
    std::snprintf(line, sizeof line,
                  "position %3u / %-3zu  pattern %3u  row %2u  speed %2u  %5.1f Hz  %3d:%04.1f\x1b[K\n\n",
                  f.position, std::size_t{f.songLength}, f.pattern, f.row, f.speed, f.tickHz,
                  static_cast<int>(seconds) / 60, std::fmod(seconds, 60.0));
  else
    std::snprintf(line, sizeof line, "VGM  %3d:%04.1f of %.1f s\x1b[K\n\n", static_cast<int>(seconds) / 60,
                  std::fmod(seconds, 60.0), static_cast<double>(tune.vgm->totalSamples) / music::vgmRate);
  out += line;
  for (int c = 0; c < 9; ++c) {
    // The level is within 0..1, so bars stays within 0..32 and 32 - bars cannot go negative before
    // the cast to an unsigned size. A level of 0.75 draws 24 marks and 8 dots.
    const int bars = static_cast<int>(std::lround(f.channels[c].level * 32));
    std::snprintf(line, sizeof line, " %d  %-4s %s%s\x1b[K\n", c, f.channels[c].note.c_str(),
                  std::string(static_cast<std::size_t>(bars), '#').c_str(),
                  std::string(static_cast<std::size_t>(32 - bars), '.').c_str());
    out += line;
  }
  out += "\nq quits\x1b[K";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

// What the view shows, read while no tick runs; `ticks` have run since the song started.
Frame frameOf(const card::SoundClock& clock, const Tune& tune, std::uint64_t ticks) {
  Frame f;
  f.samples = clock.samplePosition();
  f.tickHz = platform::pitClockHz / static_cast<double>(clock.divisor());
  f.module = tune.module();
  if (f.module) {
    const music::ModuleView module(tune.bytes);
    // The row comes from the precomputed walk, looked up by tick count, not from the player
    // itself. The count must therefore start with the song.
    const music::WalkRow& row = tune.walk->rowAt(ticks);
    f.songLength = module.songLength();
    f.position = row.position;
    f.pattern = module.orderEntry(row.position);
    f.row = row.row;
    f.speed = row.speed;
  }
  for (int c = 0; c < 9; ++c) f.channels[c] = channelView(clock.chip(), c);
  return f;
}

// Plays until the end or a quit key, drawing the view on a terminal.
struct Start {
  std::uint64_t sample = 0;
  std::uint64_t tick = 0;
};

// Where the device's clock stands before the song starts.
Start startOf(host::SoundDevice& device) {
  Start start;
  device.inspect([&](const card::SoundClock& clock) { start = {clock.samplePosition(), clock.ticks()}; });
  return start;
}

// Without a length, only a quit key or a failed wait ends the loop.
void perform(host::SoundDevice& device, const Tune& tune, const KeyMode& keys, Start start,
             std::optional<std::uint64_t> length) {
  for (;;) {
    Frame f;
    device.inspect([&](const card::SoundClock& clock) { f = frameOf(clock, tune, clock.ticks() - start.tick); });
    // frameOf fills in the device's own sample count; from here on it counts from the start of the
    // song.
    f.samples -= start.sample;
    if (keys.active()) draw(tune, f, device.outputRate(), device.latencySeconds());
    // The end is noticed only once per round of about 50 ms, so playback can run slightly past it.
    // Checking after the draw lets the last frame appear.
    if (length && f.samples >= *length) return;
    if (keys.quitWithin(50)) return;
  }
}

}  // namespace

int playCommand(Arguments args) {
  CommandLine line;
  if (const auto error = parseCommandLine(args, {"--seconds", "--loops"}, line)) {
    fail("play", *error);
    return playUsage(stderr);
  }
  if (line.help) return playUsage(stdout);
  if (line.positional.size() != 1) return playUsage(stderr);
  const auto length = readTuneLength("play", line);
  if (!length) return 2;
  const auto tune = loadTune("play", line.positional[0], true);
  if (!tune) return 1;
  warnSkipped("play", *tune);

  auto device = host::openSoundDevice();
  if (!device->audible()) return fail("play", "no sound device could be opened");
  KeyMode keys;
  // A module plays on until q on a terminal; anything else has an end.
  std::optional<std::uint64_t> end;
  // The end stays unset only for a module on a terminal with no length option.
  if (length->given || !keys.active() || tune->vgm) end = tuneSamples(*tune, *length);
  constexpr auto longest = static_cast<std::uint64_t>(maxTuneSeconds * card::SoundClock::sampleRate);
  if (end && *end > longest) {
    (void)fail("play", "warning: " + line.positional[0] + " plays longer than 6 hours; it stops after 6");
    end = longest;
  }

  music::WorkArea work;
  music::Player player(*device, *device);
  std::unique_ptr<music::VgmPlayer> vgm;
  // Taken before either player is attached, so that no tick of the song is missing from the count.
  const Start start = startOf(*device);
  if (tune->vgm) {
    vgm = std::make_unique<music::VgmPlayer>(*tune->vgm, *device, length->loops);
    // Holds off ticks until the end of this block, so none can run between setting the handler and
    // setting its divisor.
    const platform::InterruptsDisabled noTicks(*device);
    device->setHandler(vgm.get());
    device->setDivisor(music::vgmTickDivisor);
  } else {
    player.startPlayer(tune->bytes, work);
  }
  perform(*device, *tune, keys, start, end);
  // The device holds a plain pointer to the VGM player, so it is cleared before the unique_ptr
  // destroys the object.
  if (vgm) device->setHandler(nullptr);
  player.stopPlayer();
  return 0;
}

}  // namespace bravik::tools
