// The room outlives the game: a game that reached the board and ended starts the next one with
// a new code; a game ended at registration (the host's empty name) ends the room with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "party/party.h"
#include "platform/exit.h"
#include "platform/question.h"
#include "scripted/machine.h"

namespace bravik::party {
namespace {

using platform::Asked;
using platform::Question;

struct PageFolder {
  PageFolder() {
    std::filesystem::create_directories(path);
    for (const char* name : {"join.html", "index.html", "protocol.json"}) std::ofstream(path / name) << "{}";
  }
  ~PageFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("bravik-party-games-" + std::to_string(std::random_device()()));
};

// A room on the loopback, its page a stand-in, and a machine for the game.
struct Room {
  static PartyOptions onLoopback(const std::filesystem::path& folder) {
    PartyOptions options;
    options.address = "127.0.0.1";
    options.port = 0;
    options.pageFolder = folder;
    return options;
  }
  PageFolder page;
  Party party{onLoopback(page.path)};
  scripted::ScriptedMachine pc;
};

TEST(PartyRoom, AGameThatReachedTheBoardStartsTheNextOneEndedAtRegistrationEndsTheRoom) {
  Room room;
  std::vector<std::string> codes;
  // Game 1 comes to the board and ends (the credits); game 2 ends at its first name.
  const auto program = [&](platform::Machine& machine) {
    codes.push_back(room.party.joinInfo().code);
    if (codes.size() > 2) throw platform::ProgramExit{99, "a third game"};
    const Asked asked = codes.size() == 1 ? Asked::guess : Asked::name;
    machine.questions.ask(Question{.asked = asked, .slot = 1});
    platform::exitProgram(0);
  };
  int status = -1;
  try {
    room.party.play(room.pc.machine, program);
  } catch (const platform::ProgramExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, 0);
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_NE(codes[0], codes[1]);
}

TEST(PartyRoom, AnyOtherEndEndsTheRoomAtOnce) {
  Room room;
  int games = 0;
  const auto program = [&](platform::Machine& machine) {
    ++games;
    machine.questions.ask(Question{.asked = Asked::guess, .slot = 1});
    throw platform::ProgramExit{130, ""};
  };
  EXPECT_THROW(room.party.play(room.pc.machine, program), platform::ProgramExit);
  EXPECT_EQ(games, 1);
}

}  // namespace
}  // namespace bravik::party
