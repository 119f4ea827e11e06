// Party mode with four phones on the loopback: a tap to the host's screen change and back to
// every phone's mirror (median and 99th percentile), the bytes a guess's change costs each
// phone, the CPU of the host idle at a prompt with four phones connected, the memory a phone
// costs, and the tap's time again while 200 connections are opened at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "../tests/party/party_fixture.h"
#include "guess_board.h"
#include "host/front_end_keyboard.h"
#include "party/party.h"
#include "process_cpu.h"

namespace {

using namespace bravik;
using party::testing::Json;
using party::testing::PhoneClient;
using Clock = std::chrono::steady_clock;

// The host's keyboard as a front end has it: its waits sleep until a phone wakes them.
class SleepingKeyboard final : public host::FrontEndKeyboard {
 public:
  void flush() override {}

 private:
  void sleep(int timeoutMs) override {
    std::unique_lock lock(mutex_);
    const auto woken = [&] { return std::exchange(interrupted_, false); };
    if (timeoutMs < 0) ready_.wait(lock, woken);
    else ready_.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
  }
  std::optional<std::uint64_t> nextWake(std::uint64_t) override { return std::nullopt; }
  void interruptSleep() override {
    std::scoped_lock lock(mutex_);
    interrupted_ = true;
    ready_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  bool interrupted_ = false;
};

// The host: the board, and a game that takes the turn holder's guesses and draws each.
struct Host {
  Host() {
    const auto page = std::filesystem::temp_directory_path() / "bravik-party-bench";
    std::filesystem::create_directories(page);
    std::ofstream(page / "index.html") << "<!doctype html>";
    party::PartyOptions options;
    options.address = "127.0.0.1";
    options.port = 0;
    options.pageFolder = page;
    room = std::make_unique<party::Party>(options);
    game = std::thread([this] { room->play(machine, [this](platform::Machine& m) { play(m); }); });
  }
  ~Host() {
    stopping = true;
    seated = true;
    seated.notify_all();
    keys.wake();
    game.join();
  }
  void play(platform::Machine& m) {
    const platform::Question gallery{.asked = platform::Asked::gallery, .slot = 0, .keys = platform::KeyCodes{13}};
    // Four seats, as the registration gives them: one question per slot.
    for (int slot = 1; slot <= 4; ++slot) {
      platform::Question q = gallery;
      q.slot = slot;
      m.questions.ask(q);
      seated.wait(false);
      if (stopping) return;
      seated = false;
    }
    board.drawPass(0);
    const platform::Question guess{
        .asked = platform::Asked::guess, .slot = 1, .menuKey = 171, .keys = platform::KeyCodes{27, 72, 80, 171}};
    for (int n = 1; !stopping; ++n) {
      m.questions.ask(guess);
      while (!stopping && !m.keyboard.keyPressed()) m.keyboard.waitForKey(1000);
      if (stopping) return;
      if (m.keyboard.readKey() == 0) m.keyboard.readKey();
      board.drawPass(n);
    }
  }

  bench_board::Board board;
  SleepingKeyboard keys;
  scripted::ScriptedMachine parts;
  platform::Machine machine{board.video,          keys,           parts.clock,  parts.random, parts.files,
                            parts.standardOutput, parts.programs, parts.serial, parts.timer,  parts.opl2,
                            parts.questions};
  std::unique_ptr<party::Party> room;
  std::atomic<bool> stopping{false};
  std::atomic<bool> seated{false};
  std::thread game;
};

struct Joined {
  explicit Joined(Host& host) : client(host.room->joinInfo().port) {
    client.open(host.room->joinInfo().code);
    client.hello();
    client.nextOf("welcome");
    client.sendJson({{"type", "mirror"}, {"on", true}});
  }
  PhoneClient client;
};

// Four phones seated and mirroring, the game at the board.
struct Party4 {
  Party4() {
    for (int i = 0; i < 4; ++i) {
      phones.push_back(std::make_unique<Joined>(host));
      host.seated = true;
      host.seated.notify_all();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (auto& phone : phones) ask = lastAsk(*phone);
  }
  // The id of the board's question as the phone was told it, what came before read. (A read
  // that timed out would leave the WebSocket unusable: none is timed out here.)
  std::uint64_t lastAsk(Joined& phone) {
    for (;;) {
      bool binary = false;
      const auto m = phone.client.next(&binary);
      if (!m) return 0;
      if (!binary) {
        const Json j = Json::parse(*m);
        if (j["type"] == "ask" && j["what"] == "guess") return j["id"];
      }
    }
  }
  // One tap of the turn holder's phone; the time until every phone has the changed screen,
  // and the frame's bytes.
  double tap(std::size_t& frameBytes, std::size_t& askBytes) {
    const auto start = Clock::now();
    phones[0]->client.sendJson({{"type", "key"}, {"ask", ask}, {"key", "down"}});
    double slowest = 0;
    for (auto& phone : phones) {
      bool gotFrame = false;
      bool gotAsk = false;
      while (!gotFrame || !gotAsk) {
        bool binary = false;
        const auto m = phone->client.next(&binary);
        if (!m) {
          std::fprintf(stderr, "phone %d: no frame (ask %llu)\n", static_cast<int>(&phone - &phones[0]),
                       static_cast<unsigned long long>(ask));
          return -1;
        }
        if (binary) {
          gotFrame = true;
          frameBytes = m->size();
          slowest = std::max(slowest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        } else if (const Json j = Json::parse(*m); j["type"] == "ask") {
          gotAsk = true;
          askBytes = m->size();
          ask = j["id"];
        }
      }
    }
    // Taps as fast as the phones' message limit lets one phone send (20 a second), further
    // apart than the mirror's coalescing.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    return slowest;
  }
  Host host;
  std::vector<std::unique_ptr<Joined>> phones;
  std::uint64_t ask = 0;
};

// 200 taps: their median, 99th percentile and slowest.
void tapAndReport(benchmark::State& state, Party4& party, std::size_t& frame, std::size_t& ask) {
  std::vector<double> ms;
  for (auto _ : state)
    for (int i = 0; i < 200; ++i) ms.push_back(party.tap(frame, ask));
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
  state.counters["max_ms"] = ms.back();
}

void tapToEveryMirror(benchmark::State& state) {
  Party4 party;
  std::size_t frame = 0;
  std::size_t ask = 0;
  tapAndReport(state, party, frame, ask);
  state.counters["screen_frame_bytes"] = static_cast<double>(frame);
  state.counters["ask_message_bytes"] = static_cast<double>(ask);
}
BENCHMARK(tapToEveryMirror)->Iterations(1)->Unit(benchmark::kMillisecond);

void idleWithFourPhones(benchmark::State& state) {
  Party4 party;
  double used = 0;
  constexpr double seconds = 5;
  for (auto _ : state) {
    const double before = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    used = cpuSeconds() - before;
  }
  state.counters["cpu_percent_of_a_core"] = 100 * used / seconds;
}
BENCHMARK(idleWithFourPhones)->Iterations(1)->Unit(benchmark::kMillisecond);

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void memoryPerPhone(benchmark::State& state) {
  Host host;
  constexpr int phones = 12;
  double perPhone = 0;
  for (auto _ : state) {
    const long before = residentKiB();
    std::vector<std::unique_ptr<Joined>> joined;
    for (int i = 0; i < phones; ++i) joined.push_back(std::make_unique<Joined>(host));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    perPhone = static_cast<double>(residentKiB() - before) / phones;
  }
  // Both ends of each connection are in this process: the host's share is at most this.
  state.counters["kib_per_phone_both_ends"] = perPhone;
}
BENCHMARK(memoryPerPhone)->Iterations(1)->Unit(benchmark::kMillisecond);

void tapWhile200ConnectionsOpen(benchmark::State& state) {
  Party4 party;
  boost::asio::io_context ioc;
  std::vector<boost::asio::ip::tcp::socket> crowd;
  const boost::asio::ip::tcp::endpoint host(boost::asio::ip::make_address("127.0.0.1"),
                                            party.host.room->joinInfo().port);
  for (int i = 0; i < 200; ++i) {
    crowd.emplace_back(ioc);
    boost::system::error_code ec;
    crowd.back().connect(host, ec);
  }
  std::size_t frame = 0;
  std::size_t ask = 0;
  tapAndReport(state, party, frame, ask);
}
BENCHMARK(tapWhile200ConnectionsOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
