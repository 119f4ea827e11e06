// The emulated AdLib card played through SDL audio. The audio callback does all of the
// music's work: it renders the chip in sample time (running the player's ticks at their exact
// samples), resamples to the card's rate and hands the buffer over, so the music goes on
// whatever the game's own thread waits for, draws or reads.
#include <memory>

#include "host/sound_device.h"

#ifndef BRAVIK_HAVE_SDL2

namespace bravik::host {
std::unique_ptr<SoundDevice> openSdlSound(const SoundOptions&) { return nullptr; }
}  // namespace bravik::host

#else

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "card/resampler.h"
#include "host/quiet_stderr.h"
#include "platform/emulated_card.h"

namespace bravik::host {
namespace {

class SdlSound final : public SoundDevice {
 public:
  explicit SdlSound(const SoundOptions& options)
      : opener_([this, options] {
          open(options);
          SDL_TLSCleanup();  // SDL's per-thread data (its error text) goes with the thread
        }) {}

  ~SdlSound() override {
    ready();
    if (device_ != 0) {
      SDL_CloseAudioDevice(device_);  // waits for the callback to return
      quitAudio();
    }
  }

  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  void setDivisor(std::uint16_t divisor) override {
    Guard g(*this);
    if (device_ != 0) card_.setDivisor(divisor);
  }
  platform::TickHandler* setHandler(platform::TickHandler* handler) override {
    Guard g(*this);
    if (device_ != 0) card_.setHandler(handler);
    return previous(handler);
  }
  void lock() override {
    if (ready()) SDL_LockAudioDevice(device_);
    else fallbackLock_.lock();
  }
  void unlock() override {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
    else fallbackLock_.unlock();
  }
  void write(std::uint8_t reg, std::uint8_t value) override {
    Guard g(*this);
    if (device_ != 0) card_.write(reg, value);
  }
  std::uint8_t status() override {
    Guard g(*this);
    return device_ != 0 ? card_.status() : std::uint8_t{0xFF};
  }
  bool audible() override { return ready(); }
  std::uint32_t outputRate() override { return ready() ? static_cast<std::uint32_t>(obtained_.freq) : 0; }
  double latencySeconds() override {
    if (!ready()) return 0;
    const double buffers = 2.0 * obtained_.samples / obtained_.freq;
    return buffers + static_cast<double>(card::Resampler::taps) / 2 / card::SoundClock::sampleRate;
  }
  void inspect(const std::function<void(const card::SoundClock&)>& look) override {
    Guard g(*this);
    if (device_ != 0) look(card_.clock());
  }

 private:
  struct Guard {
    explicit Guard(SdlSound& s) : sound(s) { sound.lock(); }
    ~Guard() { sound.unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    SdlSound& sound;
  };

  // The handler the game installed, whether or not ticks can reach it (silent: never).
  platform::TickHandler* previous(platform::TickHandler* handler) {
    platform::TickHandler* before = installed_;
    installed_ = handler;
    return before;
  }

  // Leaves SDL as it was found: when nothing else of the program uses it, all of it goes.
  static void quitAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(0) == 0) SDL_Quit();
  }

  // Runs on the opener thread, so that the game never waits for the audio system.
  void open(const SoundOptions& options) {
    dropAlsaMessages();
    const QuietStandardError quiet;  // the other back ends' complaints, on a terminal
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(options.rate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = options.frames;
    wanted.callback = &SdlSound::callback;
    wanted.userdata = this;
    const char* name = options.device.empty() ? nullptr : options.device.c_str();
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(name, 0, &wanted, &obtained_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0 || obtained_.freq <= 0) {
      if (id != 0) SDL_CloseAudioDevice(id);
      quitAudio();
      return;
    }
    resampler_.emplace(card::SoundClock::sampleRate, static_cast<std::uint32_t>(obtained_.freq));
    mix_.resize(obtained_.samples);
    device_ = id;
  }

  // Waits (once) for the opener; true when a device is playing. Only the game's thread comes
  // here before the device runs: the callback starts after the first ready().
  bool ready() {
    std::call_once(joined_, [this] {
      opener_.join();
      if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
    });
    return device_ != 0;
  }

  static void SDLCALL callback(void* self, Uint8* stream, int length) {
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    static_cast<SdlSound*>(self)->fill(
        std::span<std::int16_t>(out, static_cast<std::size_t>(length) / sizeof(std::int16_t)));
  }

  void fill(std::span<std::int16_t> out) {
    if (mix_.size() < out.size()) mix_.resize(out.size());
    const std::span<float> mix(mix_.data(), out.size());
    resampler_->process(mix, chipSource_);
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<std::int16_t>(std::clamp(std::lrint(mix[i]), -32768l, 32767l));
  }

  platform::EmulatedCard card_;
  std::optional<card::Resampler> resampler_;
  card::Resampler::Source chipSource_ = [this](std::span<std::int16_t> in) { card_.render(in); };
  std::vector<float> mix_;
  SDL_AudioSpec obtained_{};
  SDL_AudioDeviceID device_ = 0;  // written by the opener only, read after ready()
  platform::TickHandler* installed_ = nullptr;
  std::recursive_mutex fallbackLock_;
  std::once_flag joined_;
  std::thread opener_;  // last: starts once everything above exists
};

}  // namespace

std::unique_ptr<SoundDevice> openSdlSound(const SoundOptions& options) {
  // Left to itself, the audio start makes SIGINT and SIGTERM a quit event that only a window
  // reads: a program without one is not ended by them (an interrupted `bravik-music play` said
  // all went well), and the terminal's handlers could be taken over while one resets itself to
  // die. Set on the caller's thread, before the opener starts; a window opened first keeps its.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  return std::make_unique<SdlSound>(options);
}

}  // namespace bravik::host

#endif
