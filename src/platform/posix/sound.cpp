#include "platform/posix/sound.h"

#include <mutex>

namespace bravik::platform {
namespace {

// No card: writes vanish, the status reads FFh, no tick ever reaches the game.
class SilentSound final : public SoundDevice {
 public:
  void setDivisor(std::uint16_t) override {}
  TickHandler* setHandler(TickHandler* handler) override {
    TickHandler* previous = handler_;
    handler_ = handler;
    return previous;
  }
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }
  void write(std::uint8_t, std::uint8_t) override {}
  std::uint8_t status() override { return 0xFF; }

 private:
  TickHandler* handler_ = nullptr;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<SoundDevice> openSoundDevice() { return std::make_unique<SilentSound>(); }

}  // namespace bravik::platform
