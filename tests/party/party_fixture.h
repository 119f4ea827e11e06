#pragma once
// A party on the loopback with a small page, a stand-in for the game on its own thread (it asks
// what a test tells it and reads one code), a keyboard for the host's own keys, and a phone's
// WebSocket client with deadlines.
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "party/party.h"
#include "platform/keyboard.h"
#include "platform/question.h"
#include "scripted/machine.h"

namespace bravik::party::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;

// The host's own keyboard: codes a test types, read by the game's thread.
class HostKeys final : public platform::Keyboard {
 public:
  void type(std::uint8_t code) {
    std::scoped_lock lock(mutex_);
    codes_.push_back(code);
    ready_.notify_all();
  }
  std::uint8_t readKey() override {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !codes_.empty(); });
    const std::uint8_t code = codes_.front();
    codes_.pop_front();
    return code;
  }
  bool keyPressed() override {
    std::scoped_lock lock(mutex_);
    return !codes_.empty();
  }
  bool waitForKey(std::uint32_t ms) override {
    std::unique_lock lock(mutex_);
    return ready_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !codes_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::uint8_t> codes_;
};

// The game's stand-in: asks each question it is given and reads one code under it.
class GameStandIn {
 public:
  void ask(const platform::Question& q) {
    std::scoped_lock lock(mutex_);
    questions_.push_back(q);
    changed_.notify_all();
  }
  // The next code read, within a deadline (the host's `moveOn` codes left out).
  std::optional<std::uint8_t> read(std::chrono::milliseconds within = std::chrono::milliseconds(3000)) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!changed_.wait_for(lock, within, [&] { return !read_.empty(); })) return std::nullopt;
      const std::uint8_t code = read_.front();
      read_.pop_front();
      if (code != moveOn) return code;
    }
  }
  // The host's key a test types to end a read, so that the next question is asked.
  static constexpr std::uint8_t moveOn = 0xFE;
  void stop() {
    std::scoped_lock lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  // The program party.play runs: question by question, reading the codes of each until the
  // test gives the next question (a read blocks: the host's keyboard unblocks it).
  void run(platform::Machine& m) {
    for (;;) {
      platform::Question q;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || !questions_.empty(); });
        if (stopping_) return;
        q = questions_.front();
        questions_.pop_front();
      }
      m.questions.ask(q);
      for (;;) {
        const std::uint8_t code = m.keyboard.readKey();
        std::scoped_lock lock(mutex_);
        read_.push_back(code);
        changed_.notify_all();
        if (stopping_ || !questions_.empty() || code == 0xFF) break;
      }
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<platform::Question> questions_;
  std::deque<std::uint8_t> read_;
  bool stopping_ = false;
};

// A phone: HTTP requests and one WebSocket, each with a deadline.
class PhoneClient {
 public:
  explicit PhoneClient(std::uint16_t port) : port_(port) {}

  struct Reply {
    int status = 0;
    std::string body;
    std::string location;
  };
  Reply get(const std::string& target) {
    tcp::socket socket(ioc_);
    socket.connect({asio::ip::make_address("127.0.0.1"), port_});
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, host());
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    return {static_cast<int>(response.result_int()), response.body(),
            std::string(response[http::field::location])};
  }

  // True when the WebSocket was accepted.
  bool open(const std::string& code, const std::string& origin = "") {
    ws_.emplace(ioc_);
    beast::error_code ec;
    beast::get_lowest_layer(*ws_).connect({asio::ip::make_address("127.0.0.1"), port_}, ec);
    if (ec) return false;
    const std::string from = origin.empty() ? "http://" + host() : origin;
    ws_->set_option(websocket::stream_base::decorator(
        [from](websocket::request_type& r) { r.set(http::field::origin, from); }));
    ws_->handshake(host(), "/" + code + "/socket", ec);
    return !ec;
  }
  void send(const std::string& text) {
    ws_->text(true);
    beast::error_code ec;
    ws_->write(asio::buffer(text), ec);
  }
  void sendJson(const Json& m) { send(m.dump()); }
  void hello(const std::optional<std::string>& token = std::nullopt) {
    Json m{{"type", "hello"}, {"v", 1}};
    if (token) m["token"] = *token;
    sendJson(m);
  }
  // The next message; nothing when the deadline passes or the socket closed.
  std::optional<std::string> next(bool* binary = nullptr,
                                  std::chrono::milliseconds within = std::chrono::milliseconds(3000)) {
    std::optional<std::string> got;
    beast::flat_buffer buffer;
    bool done = false;
    ws_->async_read(buffer, [&](beast::error_code ec, std::size_t) {
      done = true;
      if (!ec) got = beast::buffers_to_string(buffer.data());
    });
    ioc_.restart();
    ioc_.run_for(within);
    timedOut_ = !done;
    if (!done) {
      beast::get_lowest_layer(*ws_).cancel();
      ioc_.restart();
      ioc_.run_for(std::chrono::milliseconds(500));
      return std::nullopt;
    }
    if (binary != nullptr) *binary = ws_->got_binary();
    return got;
  }
  // The next text message of the type, skipping others.
  std::optional<Json> nextOf(const std::string& type) {
    for (int i = 0; i < 50; ++i) {
      bool binary = false;
      const auto m = next(&binary);
      if (!m) return std::nullopt;
      if (binary) continue;
      Json j = Json::parse(*m);
      if (j["type"] == type) return j;
    }
    return std::nullopt;
  }
  // True when the host closes the socket within the deadline (messages before it are read).
  bool closedByHost() {
    for (int i = 0; i < 100; ++i)
      if (!next(nullptr, std::chrono::milliseconds(2000))) return !timedOut_;
    return false;
  }

 private:
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  asio::io_context ioc_;
  std::uint16_t port_;
  std::optional<websocket::stream<beast::tcp_stream>> ws_;
  bool timedOut_ = false;
};

// A party with its page in a temporary folder and the stand-in playing.
class PartyFixture {
 public:
  PartyFixture() {
    folder_ =
        std::filesystem::temp_directory_path() / ("bravik-party-test-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder_);
    write("join.html", "<!doctype html><title>join</title><!--refusal-->");
    write("index.html", "<!doctype html><title>controller</title>");
    write("protocol.json", "{}");
    PartyOptions options;
    options.address = "127.0.0.1";
    options.port = 0;
    options.pageFolder = folder_;
    options.codePage = platform::CodePage::cp865();
    party = std::make_unique<Party>(options);
    machine = std::make_unique<platform::Machine>(platform::Machine{
        scripted.video, keys, scripted.clock, scripted.random, scripted.files, scripted.standardOutput,
        scripted.programs, scripted.serial, scripted.timer, scripted.opl2, scripted.questions});
    game_ = std::thread([this] { party->play(*machine, [this](platform::Machine& m) { stand.run(m); }); });
  }
  ~PartyFixture() {
    stand.stop();
    keys.type(0xFF);
    game_.join();
    party.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::uint16_t port() const { return party->joinInfo().port; }
  std::string code() const { return party->joinInfo().code; }

  scripted::ScriptedMachine scripted;
  HostKeys keys;
  GameStandIn stand;
  std::unique_ptr<Party> party;
  std::unique_ptr<platform::Machine> machine;

 private:
  void write(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }
  std::filesystem::path folder_;
  std::thread game_;
};

}  // namespace bravik::party::testing
