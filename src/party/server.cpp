/*
 * Runs the HTTP and WebSocket server on one thread. A connection starts as a Visitor, which
 * answers page requests and checks the room code; an upgrade hands its socket and its place in the
 * connection counts to a PhoneSocket, which must say hello before anything else. Answers from the
 * phones go into the shared state and wake the game. The other way, the public functions post work
 * to the io_context, whose handlers read the shared state under its mutex and send after letting
 * it go. Handlers run one at a time, so the server's own lists need no lock.
 */
#include "party/server.h"

#include <utility>
// (first: Boost 1.74's Asio needs std::exchange declared)
#include <party/protocol_limits.h>  // made from protocol.json

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

namespace bravik::party {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Bounds both the parser's header and the buffer a Visitor reads into.
constexpr std::size_t headerLimit = 8192;
constexpr int requestsPerConnection = 100;
// A phone that does not take what it is sent is closed before it holds much of the host's memory.
constexpr std::size_t queueLimit = 256 * 1024;
// As long as newToken() makes them: 4 words of 8 hex digits.
constexpr std::size_t tokenLength = 32;

// From the steady clock, so a change of the system time neither fills nor starves a TokenBucket.
double secondsNow() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// Applied when the folder is read and again to each name asked for under the code. No slash passes
// and no leading dot, so a name stays a plain file of the page folder.
bool servableName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_'))
      return false;
  return true;
}

// The ending is compared as written, so capitals fall through to the last line. Replies carry
// nosniff, so a browser will not run a script or use a style sheet sent with the wrong type.
std::string contentType(const std::string& name) {
  const auto ext = std::filesystem::path(name).extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".json") return "application/json";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".wasm") return "application/wasm";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  return "application/octet-stream";
}

// The page's files, read once: only these are ever served.
std::map<std::string, std::string> readPage(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  // With the error code version a missing folder throws nothing: the map stays empty and the join
  // page falls back to its built-in text. Subfolders are not entered.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!it->is_regular_file(ec) || !servableName(name)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    files[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Changes ASCII letters only, whatever the locale. Codes are compared after this, so the room code
// itself must hold no small letters.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A query's value of `key` (no decoding beyond '+'; a code needs none).
std::string queryValue(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // The key must be followed by '=': "codes=X" does not answer for "code". The first match wins.
    if (pair.starts_with(key) && pair.size() > key.size() && pair[key.size()] == '=') {
      std::string value(pair.substr(key.size() + 1));
      // Spaces typed between the characters do not count: "AB+CD" gives "ABCD".
      std::erase_if(value, [](char c) { return c == '+' || c == ' '; });
      return value;
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

// The counts behind the connection limits, kept apart so that a connection ending late (its
// handler dropped with the io_context) never reaches into a server gone.
struct Counts {
  int total = 0;
  std::map<std::string, int> perAddress;
};

// Counts one connection for as long as the object lives. It moves from the Visitor to the
// PhoneSocket, so an upgraded connection is still counted once.
class ConnectionSlot {
 public:
  ConnectionSlot(std::shared_ptr<Counts> counts, std::string address)
      : counts_(std::move(counts)), address_(std::move(address)) {
    ++counts_->total;
    ++counts_->perAddress[address_];
  }
  ~ConnectionSlot() {
    // Moving leaves the old slot with a null pointer, and that one must not count down.
    if (!counts_) return;
    --counts_->total;
    // An address without connections is erased, so the map grows no larger than the number of open
    // connections.
    if (--counts_->perAddress[address_] <= 0) counts_->perAddress.erase(address_);
  }
  ConnectionSlot(ConnectionSlot&& other) noexcept = default;
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(ConnectionSlot&&) = delete;
  const std::string& address() const { return address_; }

 private:
  std::shared_ptr<Counts> counts_;
  std::string address_;
};

class PhoneSocket;

}  // namespace

// Apart from the atomic count, what changes here is touched by the server's thread once it runs.
// `shared` belongs to the caller, must outlive the server, and is read and written under its mutex
// except for the options.
struct Server::Impl {
  explicit Impl(SharedState& s) : shared(s), files(readPage(s.options.pageFolder)) {}

  SharedState& shared;
  asio::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  std::thread thread;
  std::shared_ptr<Counts> counts = std::make_shared<Counts>();
  std::map<std::string, std::string> files;
  // For all addresses together, beside the bucket each address has: many addresses trying a little
  // each still run into this one.
  TokenBucket wrongCodes{protocol::wrongCodesPerMinute, protocol::wrongCodesPerMinute / 60.0};
  std::map<std::string, TokenBucket> wrongCodesFrom;
  // Holds sockets from the end of the WebSocket handshake, so some have not said hello yet and
  // have phone id 0.
  std::set<std::shared_ptr<PhoneSocket>> phones;
  // Atomic because sendMusic() and musicWanted() read it on other threads.
  std::atomic<int> musicPhones{0};
  std::uint16_t port = 0;
  // The screen's coalescing: the frame the phones last got, and when.
  ScreenCopy lastScreen;
  // 0 until a first screen has been taken.
  std::uint64_t lastScreenVersion = 0;
  Clock::time_point lastScreenSent{};
  asio::steady_timer screenTimer{ioc};
  // True while the timer is waiting; changes that come meanwhile go out with it.
  bool screenDue = false;

  void accept();
  void notifyListeners();
  void sendAsks();
  void sendSeats();
  void sendCode();
  void flushScreens();
  std::string askFor(int seat);
  std::string seatsFor(int phoneId);
  bool limited(const std::string& address);
  void countWrongCode(const std::string& address);
};

namespace {

// The bytes are shared and constant, so one frame can wait in many phones' queues without being
// copied.
struct Outgoing {
  std::shared_ptr<const std::string> bytes;
  bool binary = false;
};

// One phone's WebSocket.
class PhoneSocket : public std::enable_shared_from_this<PhoneSocket> {
 public:
  PhoneSocket(tcp::socket socket, ConnectionSlot slot, Server::Impl& server)
      : ws_(std::move(socket)), slot_(std::move(slot)), server_(server) {}

  void start(http::request<http::empty_body> request) {
    // The WebSocket stream has timeouts of its own, set below; the TCP stream's timer must not run
    // beside them.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = std::chrono::seconds(protocol::handshakeSeconds);
    timeout.idle_timeout = std::chrono::seconds(protocol::idleSeconds);
    // Pings go out on a quiet connection, so an idle phone that still answers stays, and one that
    // has gone is noticed.
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    ws_.read_message_max(protocol::messageBytes);
    // The handler's shared pointer keeps the socket alive until it enters the phones; later each
    // pending read or write does the same.
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      self->server_.phones.insert(self);
      self->read();
    });
  }

  int phoneId() const { return phone_; }
  bool oldCode = false;  // came in through the last game's code
  bool mirrors() const { return mirror_; }
  bool hearsMusic() const { return music_; }
  // The screen version this phone last got; 0 makes the next one a full frame.
  std::uint64_t screenVersion = 0;

  // Beast allows one write at a time, so messages queue. A queue of one after the push means that
  // nothing is being written and this call must start it; otherwise the running write's handler
  // goes on to it.
  void send(std::shared_ptr<const std::string> bytes, bool binary) {
    if (closing_) return;
    // Counts the message being written too, until its write is done.
    queued_ += bytes->size();
    if (queued_ > queueLimit) return close(websocket::close_code::policy_error, "too slow");
    queue_.push_back({std::move(bytes), binary});
    if (queue_.size() == 1) writeNext();
  }
  void sendText(const Json& message) { send(std::make_shared<const std::string>(message.dump()), false); }

  // Works once. forget() comes first, so the other phones see this one as gone without waiting for
  // the closing handshake.
  void close(websocket::close_code code, const char* why) {
    if (closing_) return;
    closing_ = true;
    forget();
    ws_.async_close(websocket::close_reason(code, why), [self = shared_from_this()](beast::error_code) {});
  }

  // Told to go: the room forgets it.
  void removed() {
    sendText({{"type", "removed"}});
    // With no phone id, forget() leaves the room alone: the caller has already taken the record
    // out.
    phone_ = 0;
    // The close waits until the queue has drained, so that the phone still gets the message.
    closeAfterWrites_ = true;
    if (queue_.empty()) close(websocket::close_code::normal, "removed");
  }

 private:
  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->ended();
      self->received();
    });
  }

  // Handles one message and only then reads the next, so a phone's messages are taken in order. A
  // refused message closes the connection and no further read is started.
  void received() {
    if (closing_) return;
    if (!rate_.take(secondsNow())) return close(websocket::close_code::policy_error, "too many messages");
    if (!ws_.got_text()) return close(websocket::close_code::bad_payload, "text only");
    const std::string text = beast::buffers_to_string(buffer_.data());
    // Must be emptied before the next read, which would otherwise append to this message.
    buffer_.consume(buffer_.size());
    // Told not to throw: bad JSON gives a discarded value, which is no object, so handle() refuses
    // it.
    const Json message = Json::parse(text, nullptr, false);
    if (!handle(message)) return close(websocket::close_code::policy_error, "not understood");
    read();
  }

  bool handle(const Json& m);
  bool hello(const Json& m);
  bool answer(const Json& m, bool isName);

  // The message stays at the front of the queue until its handler runs, because the write reads
  // straight from its bytes.
  void writeNext() {
    const Outgoing& next = queue_.front();
    ws_.binary(next.binary);
    ws_.async_write(asio::buffer(*next.bytes), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->ended();
      self->queued_ -= self->queue_.front().bytes->size();
      self->queue_.pop_front();
      if (!self->queue_.empty()) self->writeNext();
      else if (self->closeAfterWrites_) self->close(websocket::close_code::normal, "removed");
    });
  }

  // The connection is already gone here, so there is no closing handshake to send.
  void ended() {
    closing_ = true;
    forget();
  }

  // Out of the server's lists; the phone's seat waits for its token.
  void forget();

  websocket::stream<beast::tcp_stream> ws_;
  ConnectionSlot slot_;
  Server::Impl& server_;
  beast::flat_buffer buffer_;
  std::deque<Outgoing> queue_;
  std::size_t queued_ = 0;
  TokenBucket rate_{protocol::messagesBurst, protocol::messagesPerSecond};
  int phone_ = 0;  // after hello
  bool mirror_ = false;
  bool music_ = false;
  bool closing_ = false;
  bool closeAfterWrites_ = false;
  // Both close() and ended() lead to forget(), often one after the other; this makes the second do
  // nothing.
  bool forgotten_ = false;
};

// Only these members, of these types: anything else is refused.
bool hasOnly(const Json& m, std::initializer_list<const char*> keys) {
  // Looks at the names only. Whether a member is there and has the right type is for the caller to
  // check.
  for (const auto& [key, value] : m.items()) {
    if (key == "type") continue;
    if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; }) == keys.end())
      return false;
  }
  return true;
}

// False means a message outside the protocol, and received() then closes the connection.
bool PhoneSocket::handle(const Json& m) {
  if (!m.is_object() || !m.contains("type") || !m["type"].is_string()) return false;
  const std::string type = m["type"];
  if (type == "hello") return phone_ == 0 && !forgotten_ && hello(m);
  if (phone_ == 0) return false;  // hello comes first
  if (type == "key") return hasOnly(m, {"ask", "key"}) && answer(m, false);
  if (type == "name") return hasOnly(m, {"ask", "text"}) && answer(m, true);
  if (type == "mirror" || type == "music") {
    if (!hasOnly(m, {"on"}) || !m.contains("on") || !m["on"].is_boolean()) return false;
    const bool on = m["on"];
    if (type == "mirror") {
      if (on && !mirror_) screenVersion = 0;  // a full screen comes next
      mirror_ = on;
      // Sends at once, without waiting for the next change: a screen that stands still would
      // otherwise not appear. Phones already up to date get nothing.
      if (on) server_.flushScreens();
    } else {
      // Counts only a real change, so a repeated "on" is not counted twice.
      if (on != music_) server_.musicPhones += on ? 1 : -1;
      const bool starts = on && !music_;
      music_ = on;
      if (starts) {
        // The function is copied under the lock and called after it is released, so it may take
        // the lock itself and does not hold up the game.
        std::function<std::vector<std::vector<std::uint8_t>>()> first;
        {
          std::scoped_lock lock(server_.shared.mutex);
          first = server_.shared.musicFirst;
        }
        if (first)
          for (auto& frame : first()) send(std::make_shared<const std::string>(frame.begin(), frame.end()), true);
      }
    }
    return true;
  }
  return false;
}

// Joins the room under one lock, from the check of the old code to the building of the welcome,
// because `record` points into the room's list and is good only that long.
bool PhoneSocket::hello(const Json& m) {
  if (!hasOnly(m, {"v", "token"}) || !m.contains("v") || !m["v"].is_number_integer() ||
      m["v"] != protocol::version)
    return false;
  std::optional<std::string> token;
  if (m.contains("token")) {
    // A longer token cannot be one of ours; a shorter or unknown one is let through and makes a
    // new phone.
    if (!m["token"].is_string() || m["token"].get<std::string>().size() > tokenLength) return false;
    token = m["token"].get<std::string>();
  }
  Json welcome;
  {
    std::scoped_lock lock(server_.shared.mutex);
    // The last game's code lets only a phone of the room back in (one asleep through the credits).
    if (oldCode && (!token || !server_.shared.room.knows(*token))) return false;
    PhoneRecord* record = server_.shared.room.join(token, server_.shared.random);
    if (record == nullptr) {
      // Returning true keeps the connection open until the refusal is written; false would close
      // it straight away. phone_ stays 0, so there is no record to clean up.
      sendText({{"type", "refused"}, {"why", "The room is full."}});
      closeAfterWrites_ = true;
      return true;
    }
    phone_ = record->id;
    // A phone that arrives while the game asks for a player can get the seat at once. The oldest
    // phone waiting goes first, so it may be another one; the welcome is built afterwards to show
    // the result.
    server_.shared.room.giveSeat(server_.shared.question);
    welcome = {{"type", "welcome"},           {"v", protocol::version},
               {"token", record->token},      {"phone", record->id},
               {"seat", record->seat},        {"codePage", server_.shared.options.codePage.number()},
               {"code", server_.shared.code}, {"name", record->name}};
  }
  // The same phone on an older connection (a reload before the old one timed out) is let go.
  for (const auto& other : server_.phones)
    if (other.get() != this && other->phoneId() == phone_) {
      // Cleared before the close: forget() would otherwise mark the record disconnected, or drop
      // it, although this new connection has just taken it over.
      other->phone_ = 0;
      other->close(websocket::close_code::normal, "replaced");
      break;
    }
  // The welcome goes first, since it tells the phone its id and token. Seats and asks go to all
  // joined phones, as the join may have changed them.
  sendText(welcome);
  server_.sendSeats();
  server_.sendAsks();
  server_.notifyListeners();
  return true;
}

// Checks the form of an answer and queues it for the game, with the number of the ask it belongs
// to. It does not judge whether that ask still stands.
bool PhoneSocket::answer(const Json& m, bool isName) {
  if (!m.contains("ask") || !m["ask"].is_number_unsigned()) return false;
  PhoneAnswer a;
  a.phone = phone_;
  a.ask = m["ask"];
  a.isName = isName;
  if (isName) {
    if (!m.contains("text") || !m["text"].is_string()) return false;
    const auto name = encodeName(m["text"].get<std::string>(), server_.shared.options.codePage);
    // Malformed UTF-8 breaks the protocol; characters the code page lacks are only dropped, so the
    // name may come out empty.
    if (!name) return false;
    a.name = *name;
  } else {
    if (!m.contains("key") || !m["key"].is_string()) return false;
    const auto key = phoneKeyNamed(m["key"].get<std::string>());
    if (!key) return false;
    a.key = *key;
  }
  std::function<void()> wake;
  {
    std::scoped_lock lock(server_.shared.mutex);
    // The game reads keys one by one; a phone holds at most a few of them waiting.
    const auto mine = std::count_if(server_.shared.answers.begin(), server_.shared.answers.end(),
                                    [&](const PhoneAnswer& p) { return p.phone == phone_; });
    // With eight waiting, the ninth is dropped without a word and the connection stays open.
    if (mine < 8) server_.shared.answers.push_back(std::move(a));
    wake = server_.shared.wakeGame;
  }
  if (wake) wake();
  return true;
}

// Can run in the middle of a loop over the phones, when a send() finds its queue too long and
// closes. It takes the shared lock, so send() to a joined phone must not be called with that lock
// held.
void PhoneSocket::forget() {
  if (forgotten_) return;
  forgotten_ = true;
  if (music_) --server_.musicPhones;
  music_ = false;
  // Not at once: the server may be going through its phones.
  asio::post(server_.ioc, [self = shared_from_this()] { self->server_.phones.erase(self); });
  // No id means that the phone never joined, was replaced by a newer connection or was removed:
  // the room has nothing to update for this socket.
  if (phone_ != 0) {
    {
      std::scoped_lock lock(server_.shared.mutex);
      if (PhoneRecord* record = server_.shared.room.find(phone_)) {
        // The record stays, with its seat and token, so the same phone can take up its place
        // again.
        record->connected = false;
        // A phone that never took a seat is not kept for the next game's registration.
        if (record->seat == 0 && record->name.empty()) server_.shared.room.remove(phone_);
      }
    }
    server_.sendSeats();
    server_.notifyListeners();
  }
}

// One HTTP connection: the page's files, the door with the code, the way to the WebSocket.
class Visitor : public std::enable_shared_from_this<Visitor> {
 public:
  Visitor(tcp::socket socket, ConnectionSlot slot, Server::Impl& server)
      : stream_(std::move(socket)), slot_(std::move(slot)), server_(server) {}

  void read() {
    // A parser reads a single message, so each request on a kept connection needs a new one.
    parser_.emplace();
    parser_->header_limit(headerLimit);
    // Requests here carry no body; one that does fails the read and ends the connection.
    parser_->body_limit(0);
    // A visitor that connects and sends nothing, or sends too slowly, is dropped at this time.
    stream_.expires_after(std::chrono::seconds(protocol::handshakeSeconds));
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->shutdown();
      self->route(self->parser_->release());
    });
  }

 private:
  using Response = http::response<http::string_body>;

  void route(http::request<http::empty_body> request);
  void file(const http::request<http::empty_body>& request, const std::string& name);
  void joinPage(const http::request<http::empty_body>& request, http::status status, const char* refusal);
  void redirect(const http::request<http::empty_body>& request, const std::string& to);
  void plain(const http::request<http::empty_body>& request, http::status status, const char* text);
  void socket(http::request<http::empty_body> request, bool oldCode);
  void reply(Response response, bool keepAlive);
  // Ends the sending side only; the socket closes when the last handler lets go of the Visitor.
  void shutdown() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }
  bool originAllowed(const http::request<http::empty_body>& request) const;

  beast::tcp_stream stream_;
  ConnectionSlot slot_;
  Server::Impl& server_;
  // Kept between requests, as it may already hold the start of the next one.
  beast::flat_buffer buffer_{headerLimit};
  std::optional<http::request_parser<http::empty_body>> parser_;
  int requests_ = 0;
};

// Goes on every reply sent through reply(). The policy lets the page load scripts, styles and
// connections from this host alone and compile WebAssembly; inline scripts and styles in the
// page's files will not work.
void addHeaders(http::response<http::string_body>& r) {
  r.set("Content-Security-Policy",
        "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data:; "
        "connect-src 'self'; "
        "font-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'");
  r.set("X-Content-Type-Options", "nosniff");
  r.set("Referrer-Policy", "no-referrer");
  // Browsers fetch the page again each time, so a phone does not run an older controller against a
  // newer host.
  r.set(http::field::cache_control, "no-store");
  r.set(http::field::server, "bravik");
}

void Visitor::reply(Response response, bool keepAlive) {
  response.keep_alive(keepAlive);
  addHeaders(response);
  // Sets the content length from the body, so it must come after the body is filled.
  response.prepare_payload();
  // The write goes on after this function returns; the handler's shared pointer keeps the response
  // alive until then.
  auto shared = std::make_shared<Response>(std::move(response));
  http::async_write(stream_, *shared,
                    [self = shared_from_this(), shared, keepAlive](beast::error_code ec, std::size_t) {
                      if (ec || !keepAlive) return self->shutdown();
                      self->read();
                    });
}

void Visitor::plain(const http::request<http::empty_body>& request, http::status status, const char* text) {
  Response r{status, request.version()};
  r.set(http::field::content_type, "text/plain; charset=utf-8");
  r.body() = text;
  reply(std::move(r), false);
}

// Looks in the map read at the start, not on the disk.
void Visitor::file(const http::request<http::empty_body>& request, const std::string& name) {
  const auto it = server_.files.find(name);
  if (it == server_.files.end()) return plain(request, http::status::not_found, "Not found.\n");
  Response r{http::status::ok, request.version()};
  r.set(http::field::content_type, contentType(name));
  if (request.method() != http::verb::head) r.body() = it->second;
  // The hundredth request is still answered, but its reply closes the connection, since 100 < 100
  // is false.
  reply(std::move(r), request.keep_alive() && requests_ < requestsPerConnection);
}

void Visitor::joinPage(const http::request<http::empty_body>& request, http::status status, const char* refusal) {
  const auto it = server_.files.find("join.html");
  Response r{status, request.version()};
  r.set(http::field::content_type, "text/html; charset=utf-8");
  std::string page = it != server_.files.end() ? it->second : std::string("<!doctype html><title>bravik</title>");
  if (refusal != nullptr) {
    const std::string mark = "<!--refusal-->";
    // The refusal goes into the page as HTML, unescaped, so it must be fixed text and not anything
    // a visitor sent.
    const std::string text = std::string("<p id=\"refusal\">") + refusal + "</p>";
    if (const auto at = page.find(mark); at != std::string::npos) page.replace(at, mark.size(), text);
    else page += text;
  }
  r.body() = std::move(page);
  // A refusal also closes the connection, so each further try needs a new one.
  reply(std::move(r), refusal == nullptr && request.keep_alive() && requests_ < requestsPerConnection);
}

void Visitor::redirect(const http::request<http::empty_body>& request, const std::string& to) {
  // "See other" makes the browser fetch the new place with GET.
  Response r{http::status::see_other, request.version()};
  r.set(http::field::location, to);
  reply(std::move(r), false);
}

// Browsers let any page open a WebSocket to any host and name that page's origin in this header.
// Only the host's own page or the configured proxy's passes, compared whole with scheme and port;
// a request without an origin is refused.
bool Visitor::originAllowed(const http::request<http::empty_body>& request) const {
  const auto origin = request[http::field::origin];
  const auto host = request[http::field::host];
  if (origin.empty()) return false;
  if (!server_.shared.options.origin.empty() && origin == server_.shared.options.origin) return true;
  if (host.empty()) return false;
  const std::string h(host);
  return origin == "http://" + h || origin == "https://" + h;
}

void Visitor::socket(http::request<http::empty_body> request, bool oldCode) {
  if (!websocket::is_upgrade(request)) return plain(request, http::status::bad_request, "A WebSocket only.\n");
  if (!originAllowed(request)) return plain(request, http::status::forbidden, "Not from this page.\n");
  if (server_.phones.size() >= static_cast<std::size_t>(protocol::phonesPerRoom))
    return plain(request, http::status::service_unavailable, "The room is full.\n");
  // The timer must be off before the socket leaves this stream. After the next line the Visitor
  // has neither socket nor slot and must not reply any more.
  stream_.expires_never();
  auto phone = std::make_shared<PhoneSocket>(stream_.release_socket(), std::move(slot_), server_);
  // Set before start(), so that it stands when hello() reads it.
  phone->oldCode = oldCode;
  phone->start(std::move(request));
}

// The order matters: the bare join page and its style are free, then the limit is checked, then
// the code, and only behind the code are there files and the socket.
void Visitor::route(http::request<http::empty_body> request) {
  ++requests_;
  if (request.method() != http::verb::get && request.method() != http::verb::head)
    return plain(request, http::status::method_not_allowed, "Only GET.\n");
  const std::string target(request.target());
  const auto question = target.find('?');
  const std::string path = target.substr(0, question);
  const std::string query = question == std::string::npos ? "" : target.substr(question + 1);
  const std::string& address = slot_.address();
  std::string code;
  std::string previous;
  {
    // Both codes are copied under one lock, so they belong to the same game even if a new code is
    // drawn meanwhile.
    std::scoped_lock lock(server_.shared.mutex);
    code = server_.shared.code;
    previous = server_.shared.previousCode;
  }
  if (path == "/" && query.empty()) return joinPage(request, http::status::ok, nullptr);
  if (path == "/join.css") return file(request, "join.css");
  // Everything else names a code: the door counts what is wrong.
  std::string tried;
  std::string rest;
  if (path == "/") {
    // The join form sends the code as a query: "/?code=abcd" tries "ABCD".
    tried = upper(queryValue(query, "code"));
  } else {
    // "/abcd/app.js" tries "ABCD" with the rest "app.js"; "/abcd" has an empty rest.
    const auto slash = path.find('/', 1);
    tried = upper(path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1));
    rest = slash == std::string::npos ? "" : path.substr(slash + 1);
  }
  // Asked before the code is compared, so even the right code has to wait. Otherwise guessing
  // could go on while the limit holds.
  if (server_.limited(address))
    return joinPage(request, http::status::too_many_requests,
                    "Too many wrong codes: wait a minute and try again.");
  // The last game's code opens the socket but no page, and is not counted as wrong; hello() then
  // decides by the token.
  if (!previous.empty() && tried == previous && rest == "socket") return socket(std::move(request), true);
  // An empty room code matches nothing, not even an empty try.
  if (tried != code || code.empty()) {
    server_.countWrongCode(address);
    return joinPage(request, http::status::forbidden, "That is not this room's code.");
  }
  // The final slash makes the page's relative links resolve under the code, as "/ABCD/app.js" and
  // not "/app.js".
  if (path == "/" || path.find('/', 1) == std::string::npos) return redirect(request, "/" + code + "/");
  if (rest.empty()) return file(request, "index.html");
  if (rest == "socket") return socket(std::move(request), false);
  // The join page is served through joinPage(), which fills in its refusal mark. The name check
  // also refuses deeper paths.
  if (rest == "join.html" || !servableName(rest)) return plain(request, http::status::not_found, "Not found.\n");
  file(request, rest);
}

}  // namespace

// Only looks, so visits with the right code cost nothing. An address without a bucket has made no
// recent wrong try.
bool Server::Impl::limited(const std::string& address) {
  const double now = secondsNow();
  if (wrongCodes.empty(now)) return true;
  const auto it = wrongCodesFrom.find(address);
  return it != wrongCodesFrom.end() && it->second.empty(now);
}

// Takes from both buckets. A new address starts with a full one, and a full one behaves like none
// at all, so erasing those loses nothing.
void Server::Impl::countWrongCode(const std::string& address) {
  const double now = secondsNow();
  wrongCodes.take(now);
  auto it = wrongCodesFrom.find(address);
  if (it == wrongCodesFrom.end()) {
    // Addresses that stopped trying are forgotten once full again, so the table stays small.
    if (wrongCodesFrom.size() > 1024)
      for (auto at = wrongCodesFrom.begin(); at != wrongCodesFrom.end();)
        at = at->second.full(now) ? wrongCodesFrom.erase(at) : std::next(at);
    it = wrongCodesFrom
             .emplace(address, TokenBucket(protocol::wrongCodesPerAddressPerMinute,
                                           protocol::wrongCodesPerAddressPerMinute / 60.0))
             .first;
  }
  it->second.take(now);
}

// Each accept starts the next, also after a failed one; only the closing of the acceptor ends the
// chain.
void Server::Impl::accept() {
  acceptor.async_accept(ioc, [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (!ec) {
      beast::error_code ignored;
      const auto remote = socket.remote_endpoint(ignored);
      const std::string address = remote.address().to_string();
      // Looked up with find(), since [] would leave a zero entry for an address that is then
      // turned away.
      const auto from = counts->perAddress.find(address);
      const int fromAddress = from == counts->perAddress.end() ? 0 : from->second;
      if (!ignored && counts->total < protocol::connectionsTotal &&
          fromAddress < protocol::connectionsPerAddress) {
        // Sends small messages such as asks at once instead of holding them back to be joined.
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<Visitor>(std::move(socket), ConnectionSlot(counts, address), *this)->read();
      }
      // Over the limits the connection is closed at once, as the socket goes.
    }
    accept();
  });
}

// Calls a copy of the list with the lock released, so a listener may ask for the phones or the
// join info.
void Server::Impl::notifyListeners() {
  std::vector<std::function<void()>> copy;
  {
    std::scoped_lock lock(shared.mutex);
    copy = shared.listeners;
  }
  for (const auto& listener : copy) listener();
}

// Call with the shared lock held. The text depends on the seat: it holds the keys that seat may
// press, and `you` is false for a phone without a seat even when any key will do.
std::string Server::Impl::askFor(int seat) {
  const platform::Question& q = shared.question;
  Json keys = Json::array();
  for (const PhoneKey key : keysFor(q, seat)) keys.push_back(phoneKeyName(key));
  Json players = Json::array();
  for (int s = 1; s <= 4; ++s)
    if (q.offers(s)) {
      // A player without a phone is listed with an empty name.
      const PhoneRecord* holder = shared.room.seated(s);
      players.push_back({{"slot", s}, {"name", holder != nullptr ? holder->name : ""}});
    }
  const PhoneRecord* asked = q.slot >= 1 ? shared.room.seated(q.slot) : nullptr;
  const bool you = seat != 0 && (q.asked == platform::Asked::anyKey || q.slot == seat);
  return Json{{"type", "ask"},      {"id", shared.askId}, {"what", askedName(q.asked)},
              {"slot", q.slot},     {"you", you},         {"who", asked != nullptr ? asked->name : ""},
              {"players", players}, {"keys", keys},       {"canStart", canStart(q, seat)}}
      .dump();
}

// Call with the shared lock held. Made for each phone separately, because `you` marks its own
// line.
std::string Server::Impl::seatsFor(int phoneId) {
  Json list = Json::array();
  for (const Phone& p : shared.room.phones())
    list.push_back({{"phone", p.id},
                    {"seat", p.seat},
                    {"name", p.name},
                    {"connected", p.connected},
                    {"you", p.id == phoneId}});
  return Json{{"type", "seats"}, {"list", list}}.dump();
}

// The texts are made under the lock and sent after it: a send can close a slow phone, whose
// forget() takes the same lock. The map's shared pointers keep the sockets alive meanwhile.
void Server::Impl::sendAsks() {
  std::map<std::shared_ptr<PhoneSocket>, std::string> out;
  {
    std::scoped_lock lock(shared.mutex);
    // 0 stands for no ask yet.
    if (shared.askId == 0) return;
    for (const auto& phone : phones) {
      if (phone->phoneId() == 0) continue;
      const PhoneRecord* record = shared.room.find(phone->phoneId());
      out[phone] = askFor(record != nullptr ? record->seat : 0);
    }
  }
  for (auto& [phone, text] : out) phone->send(std::make_shared<const std::string>(std::move(text)), false);
}

// forget() calls this, and a send here can lead to another forget(). That comes to an end because
// a closing phone takes no more messages and is forgotten once.
void Server::Impl::sendSeats() {
  std::map<std::shared_ptr<PhoneSocket>, std::string> out;
  {
    std::scoped_lock lock(shared.mutex);
    for (const auto& phone : phones)
      if (phone->phoneId() != 0) out[phone] = seatsFor(phone->phoneId());
  }
  for (auto& [phone, text] : out) phone->send(std::make_shared<const std::string>(std::move(text)), false);
}

void Server::Impl::sendCode() {
  std::string text;
  {
    std::scoped_lock lock(shared.mutex);
    text = Json{{"type", "code"}, {"code", shared.code}}.dump();
  }
  const auto bytes = std::make_shared<const std::string>(std::move(text));
  for (const auto& phone : phones)
    if (phone->phoneId() != 0) phone->send(bytes, false);
}

// Brings each mirroring phone to the current screen and builds the diff and the full frame at most
// once for all. Phones already at this version are passed over, so an extra call sends nothing.
void Server::Impl::flushScreens() {
  ScreenCopy now;
  std::uint64_t version = 0;
  {
    std::scoped_lock lock(shared.mutex);
    now = shared.screen;
    version = shared.screenVersion;
  }
  if (version == 0) return;
  std::shared_ptr<const std::string> diff;
  std::shared_ptr<const std::string> full;
  bool sent = false;
  for (const auto& phone : phones) {
    if (!phone->mirrors() || phone->phoneId() == 0 || phone->screenVersion == version) continue;
    // A diff fits only a phone that holds exactly lastScreen. With lastScreenVersion 7 and the
    // screen now at 9, a phone at 7 gets the diff; one at 5 or 0 gets the full frame.
    if (phone->screenVersion != 0 && phone->screenVersion == lastScreenVersion) {
      if (!diff) {
        const auto frame = diffFrame(lastScreen, now);
        diff = std::make_shared<const std::string>(frame.begin(), frame.end());
      }
      phone->send(diff, true);
    } else {
      if (!full) {
        const auto frame = fullFrame(now);
        full = std::make_shared<const std::string>(frame.begin(), frame.end());
      }
      phone->send(full, true);
    }
    phone->screenVersion = version;
    sent = true;
  }
  // Phones not brought up to date (none mirroring) stay behind on lastScreen: they get a full
  // frame when they catch up.
  if (sent || lastScreenVersion == 0) {
    // The screen and its version must move together, or a later diff would start from cells the
    // phones do not have.
    lastScreen = now;
    lastScreenVersion = version;
  }
  lastScreenSent = Clock::now();
}

// Everything that can throw PartyError comes before the thread is started, so a failed start
// leaves no thread to join.
Server::Server(SharedState& shared) : impl_(std::make_unique<Impl>(shared)) {
  Impl& s = *impl_;
  beast::error_code ec;
  const auto address = asio::ip::make_address(shared.options.address, ec);
  if (ec) throw PartyError("not an address: " + shared.options.address);
  const tcp::endpoint endpoint(address, shared.options.port);
  // Each step runs only if the one before it worked, so `ec` keeps the first failure for the
  // message.
  s.acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    throw PartyError("cannot listen on " + shared.options.address + " port " +
                     std::to_string(shared.options.port) + ": " + ec.message());
  // Read back from the socket, as port 0 lets the system choose.
  s.port = s.acceptor.local_endpoint().port();
  // Must come before the thread: run() returns at once when the io_context has nothing to wait
  // for.
  s.accept();
  s.thread = std::thread([&s] { s.ioc.run(); });
}

// Closes the acceptor on the server's thread, where it is used, and stops the loop without waiting
// for open connections. It must not run on that thread, which cannot join itself.
Server::~Server() {
  Impl& s = *impl_;
  asio::post(s.ioc, [&s] {
    beast::error_code ignored;
    s.acceptor.close(ignored);
    s.screenTimer.cancel();
    s.ioc.stop();
  });
  s.thread.join();
  s.phones.clear();
}

std::uint16_t Server::port() const { return impl_->port; }

// Only queues the work and returns, so the caller may be holding the shared lock. The same goes
// for the functions below that post.
void Server::askChanged() {
  asio::post(impl_->ioc, [&s = *impl_] {
    s.sendAsks();
    s.notifyListeners();
  });
}

// The first change after a quiet time goes out at once; later ones share a frame. If the interval
// were 50 ms, with a frame sent at 0, changes at 10 and 30 would set one timer and go out together
// at 50, as the screen stands then.
void Server::screenChanged() {
  asio::post(impl_->ioc, [&s = *impl_] {
    if (s.screenDue) return;
    const auto due = s.lastScreenSent + std::chrono::milliseconds(protocol::screenCoalesceMs);
    if (Clock::now() >= due) return s.flushScreens();
    s.screenDue = true;
    s.screenTimer.expires_at(due);
    s.screenTimer.async_wait([&s](beast::error_code ec) {
      // Cleared on a cancelled wait as well, or no later change would set the timer again.
      s.screenDue = false;
      if (!ec) s.flushScreens();
    });
  });
}

void Server::roomChanged() {
  asio::post(impl_->ioc, [&s = *impl_] {
    s.sendCode();
    s.sendSeats();
    s.sendAsks();
    s.notifyListeners();
  });
}

void Server::sendMusic(std::vector<std::uint8_t> frame) {
  // Without listeners the frame is dropped before it is copied or queued.
  if (impl_->musicPhones.load() == 0) return;
  auto bytes = std::make_shared<const std::string>(frame.begin(), frame.end());
  asio::post(impl_->ioc, [&s = *impl_, bytes] {
    for (const auto& phone : s.phones)
      if (phone->hearsMusic()) phone->send(bytes, true);
  });
}

void Server::remove(int phoneId) {
  asio::post(impl_->ioc, [&s = *impl_, phoneId] {
    {
      std::scoped_lock lock(s.shared.mutex);
      // The record goes first, so the token is already unknown when the phone hears of it. A phone
      // that is away has no socket to close and only loses its record.
      s.shared.room.remove(phoneId);
    }
    for (const auto& phone : std::set(s.phones))
      if (phone->phoneId() == phoneId) phone->removed();
    s.sendSeats();
    s.notifyListeners();
  });
}

bool Server::musicWanted() const { return impl_->musicPhones.load() > 0; }

}  // namespace bravik::party
