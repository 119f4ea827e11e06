#pragma once
// The phones' server: HTTP for the page, a WebSocket for the game, on a thread of its own
// (Boost.Beast on Boost.Asio, one io_context). The limits of protocol.json hold per message,
// per connection, per address, per room and in all.
#include <cstdint>
#include <memory>
#include <vector>

#include "party/shared_state.h"

namespace bravik::party {

class Server {
 public:
  // Listens on the options' address and port and starts the thread; throws PartyError.
  explicit Server(SharedState& shared);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::uint16_t port() const;
  // Any thread: tells the phones what changed.
  void askChanged();
  void screenChanged();
  void roomChanged();
  void sendMusic(std::vector<std::uint8_t> frame);
  void remove(int phoneId);
  bool musicWanted() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace bravik::party
