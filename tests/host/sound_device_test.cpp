// The sound card under SDL's dummy audio driver (ctest sets SDL_AUDIODRIVER=dummy), which
// pulls buffers at the real rate without any hardware.
#include "host/sound_device.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace bravik::host {
namespace {

using namespace std::chrono_literals;

struct CountingHandler : platform::TickHandler {
  explicit CountingHandler(SoundDevice& d) : device(d) {}
  void tick() override {
    device.inspect([&](const card::SoundClock& clock) {
      std::lock_guard<std::mutex> guard(mutex);
      samples.push_back(clock.samplePosition());
    });
    ++count;
  }
  std::size_t seen() {
    std::lock_guard<std::mutex> guard(mutex);
    return samples.size();
  }
  SoundDevice& device;
  std::atomic<int> count{0};
  std::mutex mutex;
  std::vector<std::uint64_t> samples;
};

bool waitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 300 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

class SoundDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 0);
    device = openSoundDevice();
    if (!device->audible()) GTEST_SKIP() << "no audio driver in this build";
  }
  std::unique_ptr<SoundDevice> device;
};

TEST_F(SoundDeviceTest, OpensAndReportsAChipThatIsPresent) {
  EXPECT_GT(device->outputRate(), 0u);
  EXPECT_GT(device->latencySeconds(), 0.0);
  EXPECT_LE(device->latencySeconds(), 0.050) << "a register write is heard within 50 ms";
  const std::uint8_t status = device->status();
  EXPECT_EQ(status & 0xE0, 0) << "no timer flag after power-on";
  // The game's presence test: timer 1 preset written, then bit 6 must be clear.
  device->write(0x02, 0x01);
  EXPECT_EQ(device->status() & 0x40, 0);
}

TEST_F(SoundDeviceTest, TicksComeFromTheSampleCountAtTheTimerRate) {
  CountingHandler handler(*device);
  device->setDivisor(1193);  // 1000 ticks a second: 49.708 samples apart
  device->setHandler(&handler);
  ASSERT_TRUE(waitFor([&] { return handler.seen() >= 40; }));
  device->setHandler(nullptr);
  std::lock_guard<std::mutex> guard(handler.mutex);
  const auto& s = handler.samples;
  for (std::size_t k = 1; k < s.size(); ++k) {
    const std::uint64_t gap = s[k] - s[k - 1];
    EXPECT_TRUE(gap == 49 || gap == 50) << "gap " << gap << " at tick " << k;
  }
  // Over many ticks the fraction adds up: no drift.
  const double span = static_cast<double>(s.back() - s.front());
  EXPECT_NEAR(span, 1193.0 * 49716 / 1193182 * static_cast<double>(s.size() - 1), 1.0);
}

TEST_F(SoundDeviceTest, NoTickRunsWhileLocked) {
  CountingHandler handler(*device);
  device->setDivisor(1193);
  device->setHandler(&handler);
  ASSERT_TRUE(waitFor([&] { return handler.count > 0; }));
  device->lock();
  const int before = handler.count;
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(handler.count, before);
  device->unlock();
  EXPECT_TRUE(waitFor([&] { return handler.count > before; }));
  device->setHandler(nullptr);
}

// The audio library would turn Ctrl-C and SIGTERM into a quit event that nothing of ours reads
// (an interrupted `bravik-music play` ended with status 0). The signals stay the program's:
// here, their default action ends it.
TEST(SoundDeviceSignals, CtrlCAndSigtermStillEndTheProgram) {
  for (const int signal : {SIGINT, SIGTERM}) {
    const pid_t child = fork();
    if (child == 0) {
      if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 0);
      const auto device = openSoundDevice();
      if (!device->audible()) _exit(77);
      raise(signal);
      std::this_thread::sleep_for(100ms);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no audio driver in this build";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << " was swallowed";
  }
}

TEST(SoundDeviceAbsent, AChipWithoutADeviceReadsFFhAndNeverTicks) {
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 0);
  SoundOptions options;
  options.device = "no such device";
  std::unique_ptr<SoundDevice> devices[] = {openSoundDevice(options), silentSoundDevice()};
  for (auto& device : devices) {
    EXPECT_FALSE(device->audible());
    EXPECT_EQ(device->status(), 0xFF);
    EXPECT_EQ(device->outputRate(), 0u);
    CountingHandler handler(*device);
    device->setHandler(&handler);
    device->setDivisor(1193);
    device->write(0xB0, 0x31);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(handler.count, 0);
    device->lock();  // still a lock, so the player's start and stop work as usual
    device->unlock();
    EXPECT_EQ(device->setHandler(nullptr), &handler);
  }
}

}  // namespace
}  // namespace bravik::host
