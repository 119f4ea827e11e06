#include "host/sound_device.h"

#include <mutex>

namespace bravik::host {
namespace {

// No card: writes vanish, the status reads FFh, no tick ever reaches the game.
class SilentSound final : public SoundDevice {
 public:
  void setDivisor(std::uint16_t) override {}
  platform::TickHandler* setHandler(platform::TickHandler* handler) override {
    platform::TickHandler* previous = handler_;
    handler_ = handler;
    return previous;
  }
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }
  void write(std::uint8_t, std::uint8_t) override {}
  std::uint8_t status() override { return 0xFF; }
  bool audible() override { return false; }
  std::uint32_t outputRate() override { return 0; }
  double latencySeconds() override { return 0; }
  void inspect(const std::function<void(const card::SoundClock&)>&) override {}

 private:
  platform::TickHandler* handler_ = nullptr;
  std::mutex mutex_;
};

}  // namespace

// The SDL device, or nullptr when this build has no SDL (sound_sdl.cpp).
std::unique_ptr<SoundDevice> openSdlSound(const SoundOptions& options);

std::unique_ptr<SoundDevice> silentSoundDevice() { return std::make_unique<SilentSound>(); }

std::unique_ptr<SoundDevice> openSoundDevice() { return openSoundDevice(SoundOptions{}); }

std::unique_ptr<SoundDevice> openSoundDevice(const SoundOptions& options) {
  if (auto device = openSdlSound(options)) return device;
  return silentSoundDevice();
}

}  // namespace bravik::host
