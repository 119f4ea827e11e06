#include "party/party.h"

#include <mutex>

namespace bravik::party {

// The server's state; filled in by the server's own files.
struct Party::State {
  PartyOptions options;
  mutable std::mutex mutex;
  std::vector<std::function<void()>> listeners;
  std::function<std::vector<std::vector<std::uint8_t>>()> musicFirst;
};

Party::Party(PartyOptions options) : state_(std::make_unique<State>()) { state_->options = std::move(options); }
Party::~Party() = default;

JoinInfo Party::joinInfo() const {
  std::scoped_lock lock(state_->mutex);
  return {"127.0.0.1", state_->options.port, "", ""};
}
std::vector<Phone> Party::phones() const { return {}; }
void Party::remove(int) {}
void Party::onChange(std::function<void()> listener) {
  std::scoped_lock lock(state_->mutex);
  state_->listeners.push_back(std::move(listener));
}
void Party::sendMusic(std::vector<std::uint8_t>) {}
void Party::onMusicSubscribe(std::function<std::vector<std::vector<std::uint8_t>>()> firstFrames) {
  std::scoped_lock lock(state_->mutex);
  state_->musicFirst = std::move(firstFrames);
}
bool Party::musicWanted() const { return false; }
void Party::play(platform::Machine& frontEnd, const std::function<void(platform::Machine&)>& program) {
  program(frontEnd);
}

}  // namespace bravik::party
