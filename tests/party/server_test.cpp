// The host's server with real phones on the loopback: the door, the socket's rules, the seats,
// the gate as the game reads.
#include <gtest/gtest.h>

#include "party/key_gate_rules.h"
#include "party/screen_frames.h"
#include "party_fixture.h"
#include "platform/console.h"

namespace bravik::party::testing {
namespace {

using platform::Asked;
using platform::KeyCodes;
using platform::Question;

// 13 is Enter; 72 and 80 are the scan codes of the up and down arrows, which the game reads after
// a 0.
Question galleryOf(int slot) { return {.asked = Asked::gallery, .slot = slot, .keys = KeyCodes{13, 72, 80}}; }
Question guessOf(int slot) {
  return {.asked = Asked::guess, .slot = slot, .menuKey = 171, .keys = KeyCodes{27, 72, 80, 171}};
}

// A phone in the room, its welcome read.
struct Joined {
  // The order matters: the socket has to be open before the hello, and the welcome comes in answer
  // to it. Without a welcome the member stays null, so a test that compares its fields fails
  // there.
  explicit Joined(PartyFixture& party, const std::optional<std::string>& token = std::nullopt)
      : client(party.port()) {
    EXPECT_TRUE(client.open(party.code()));
    client.hello(token);
    welcome = client.nextOf("welcome").value_or(Json{});
  }
  PhoneClient client;
  Json welcome;
};

// The phone is told the question; its id as the phone got it.
std::uint64_t see(Joined& phone, const Question& q) {
  // Asks for other questions are read and thrown away, so a phone must look for questions in the
  // order they were asked. 0 means that no matching ask came before the deadline or that the
  // socket closed.
  for (;;) {
    const auto ask = phone.client.nextOf("ask");
    if (!ask) return 0;
    if ((*ask)["what"] == std::string(askedName(q.asked)) && (*ask)["slot"] == q.slot) return (*ask)["id"];
  }
}

// The stand-in asks (the host's key ends the read before), and the phone is told.
std::uint64_t askAndSee(PartyFixture& party, Joined& phone, const Question& q) {
  party.stand.ask(q);
  party.keys.type(GameStandIn::moveOn);
  return see(phone, q);
}

TEST(PartyServer, NothingButTheJoinPageWithoutTheCode) {
  PartyFixture party;
  PhoneClient phone(party.port());
  EXPECT_EQ(phone.get("/").status, 200);
  EXPECT_EQ(phone.get("/" + party.code() + "/").status, 200);
  EXPECT_EQ(phone.get("/" + party.code() + "/protocol.json").status, 200);
  const auto asked = phone.get("/?code=" + party.code());
  // A code given in the query is answered with a redirect to the path that holds it.
  EXPECT_EQ(asked.status, 303);
  EXPECT_EQ(asked.location, "/" + party.code() + "/");
  for (const std::string target : {"/index.html", "/protocol.json", "/socket", "/../join.html"})
    EXPECT_EQ(phone.get(target).status, 403) << target;
  // Behind the right code the answer for a bad path is 404 instead of 403, and an encoded slash
  // must not climb out of the page folder.
  EXPECT_EQ(phone.get("/" + party.code() + "/..%2fjoin.html").status, 404);
  EXPECT_EQ(phone.get("/" + party.code() + "/missing.js").status, 404);
  EXPECT_FALSE(PhoneClient(party.port()).open("WRONG"));
}

TEST(PartyServer, WrongCodesAreRateLimitedThenEvenTheRightOne) {
  PartyFixture party;
  PhoneClient phone(party.port());
  int refused = 0;
  for (int i = 0; i < 10; ++i) refused += phone.get("/AAAAA/").status == 403;
  EXPECT_EQ(refused, 10);
  // Ten wrong codes in the path use up the allowance, and the eleventh try comes through the
  // query, so both ways in share one count.
  const auto limited = phone.get("/?code=AAAAA");
  EXPECT_EQ(limited.status, 429);
  EXPECT_NE(limited.body.find("Too many wrong codes"), std::string::npos);
  EXPECT_EQ(phone.get("/" + party.code() + "/").status, 429) << "a guesser learns nothing while limited";
}

TEST(PartyServer, TheSocketChecksItsOrigin) {
  PartyFixture party;
  EXPECT_FALSE(PhoneClient(party.port()).open(party.code(), "http://evil.example"));
  // With no origin given, the client sends the host's own address and port as its origin, which is
  // accepted.
  EXPECT_TRUE(PhoneClient(party.port()).open(party.code()));
}

TEST(PartyServer, ABadMessageClosesOnlyItsOwnConnection) {
  PartyFixture party;
  Joined good(party);
  ASSERT_EQ(good.welcome["type"], "welcome");
  const std::vector<std::string> bad = {
      "not json",
      R"({"type":"hello","v":1})",                   // a second hello
      R"({"type":"launch","ask":1})",                // unknown type
      R"({"type":"key","ask":1,"key":"up","x":1})",  // unknown member
      R"({"type":"key","ask":"1","key":"up"})",      // wrong type
      std::string(2000, ' '),                        // too large
  };
  for (const std::string& message : bad) {
    // Every bad message needs a new phone, since the one before it has lost its connection.
    Joined phone(party);
    phone.client.send(message);
    EXPECT_TRUE(phone.client.closedByHost()) << message.substr(0, 40);
  }
  {
    // Joined cannot be used here, because it would already have said hello with version 1.
    PhoneClient old(party.port());
    ASSERT_TRUE(old.open(party.code()));
    old.send(R"({"type":"hello","v":2})");
    EXPECT_TRUE(old.closedByHost()) << "another version";
  }
  {
    Joined flood(party);
    // The message is well formed and known, so only the number of them can close the connection.
    for (int i = 0; i < 200; ++i) flood.client.send(R"({"type":"mirror","on":false})");
    EXPECT_TRUE(flood.client.closedByHost()) << "flooding";
  }
  // The good phone and the game go on.
  EXPECT_NE(askAndSee(party, good, galleryOf(1)), 0u);
}

TEST(PartyServer, KeysOutOfTurnAreDroppedAndTheTurnHoldersRead) {
  PartyFixture party;
  Joined one(party);
  Joined two(party);
  const std::uint64_t first = askAndSee(party, one, galleryOf(1));
  // Reading the ask on the second phone as well makes sure that both have been told before the
  // next question replaces it.
  see(two, galleryOf(1));
  const std::uint64_t second = askAndSee(party, one, galleryOf(2));
  see(two, galleryOf(2));
  ASSERT_GT(second, first);
  const std::uint64_t turn = askAndSee(party, two, guessOf(2));
  see(one, guessOf(2));
  one.client.sendJson({{"type", "key"}, {"ask", turn}, {"key", "up"}});     // not its turn
  two.client.sendJson({{"type", "key"}, {"ask", first}, {"key", "down"}});  // a question gone
  party.keys.type('h');                                                     // the host's own key always passes
  EXPECT_EQ(party.stand.read(), 'h');
  two.client.sendJson({{"type", "key"}, {"ask", turn}, {"key", "down"}});
  EXPECT_EQ(party.stand.read(), 0);
  EXPECT_EQ(party.stand.read(), 80);
  // The full sequence is 'h', 0, 80. Had the stale "down" passed, 0 and 80 would come twice; had
  // the other phone's "up" passed, a 72 would turn up.
  EXPECT_FALSE(party.stand.read(std::chrono::milliseconds(200))) << "nothing more";
}

TEST(PartyServer, TheTokenGivesTheSeatBack) {
  PartyFixture party;
  std::string token;
  {
    Joined phone(party);
    token = phone.welcome["token"];
    askAndSee(party, phone, galleryOf(1));
    EXPECT_EQ(party.party->phones().at(0).seat, 1);
  }
  // Gone: the seat waits, and the host's keyboard can play it.
  for (int i = 0; i < 100 && party.party->phones().at(0).connected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(party.party->phones().at(0).connected);
  EXPECT_EQ(party.party->phones().at(0).seat, 1);
  Joined back(party, token);
  EXPECT_EQ(back.welcome["seat"], 1);
  EXPECT_EQ(back.welcome["token"], token);
  Joined stranger(party, std::string("0123456789abcdef0123456789abcdef"));
  // Seat 0 means no seat: the unknown token neither takes over seat 1 nor is refused.
  EXPECT_EQ(stranger.welcome["seat"], 0) << "an unknown token is a new phone";
}

TEST(PartyServer, ANameTypedOnThePhoneIsTheHostsCodePage) {
  PartyFixture party;
  Joined phone(party);
  const Question name{.asked = Asked::name, .slot = 1, .keys = platform::Console::lineKeys()};
  const std::uint64_t id = askAndSee(party, phone, name);
  // The empty name must not end the line. The loop below stops at the first 13, so a lone 13 from
  // this message would leave too few codes.
  phone.client.sendJson({{"type", "name"}, {"ask", id}, {"text", ""}});
  phone.client.sendJson({{"type", "name"}, {"ask", id}, {"text", "S\xC3\xB8ren"}});
  std::vector<std::uint8_t> read;
  for (int i = 0; i < 200; ++i) {
    const auto code = party.stand.read();
    if (!code) break;
    read.push_back(*code);
    if (*code == 13) break;
  }
  ASSERT_GE(read.size(), 6u);
  // Only the last six codes are compared, five letters and the Enter, since others may come before
  // them. ø arrives as 0x9B, its place in code page 865.
  EXPECT_EQ(std::vector<std::uint8_t>(read.end() - 6, read.end()),
            (std::vector<std::uint8_t>{'S', 0x9B, 'r', 'e', 'n', 13}));
  EXPECT_EQ(party.party->phones().at(0).name, "S\xC3\xB8ren");
}

TEST(PartyServer, TheMirrorGetsTheWholeScreenThenItsChanges) {
  PartyFixture party;
  Joined phone(party);
  phone.client.sendJson({{"type", "mirror"}, {"on", true}});
  party.scripted.video.putCell(1, 1, 'Q', 0x1E);
  party.stand.ask(galleryOf(1));
  ScreenCopy mirror;
  // Text messages such as asks count towards the 20 too. The loop may also end by that count,
  // which is why the screens are compared once more after it.
  for (int i = 0; i < 20 && !(mirror == ScreenCopy::of(party.scripted.video)); ++i) {
    bool binary = false;
    const auto m = phone.client.next(&binary);
    ASSERT_TRUE(m);
    if (binary) {
      ASSERT_TRUE(applyFrame(mirror, std::vector<std::uint8_t>(m->begin(), m->end())));
    }
  }
  EXPECT_EQ(mirror, ScreenCopy::of(party.scripted.video));
}

TEST(PartyServer, RemovedPhonesAreToldAndForgotten) {
  PartyFixture party;
  Joined phone(party);
  ASSERT_EQ(party.party->phones().size(), 1u);
  party.party->remove(party.party->phones().at(0).id);
  EXPECT_TRUE(phone.client.nextOf("removed"));
  // A removed phone leaves the list, unlike one that merely lost its connection, which stays there
  // with its seat.
  EXPECT_TRUE(party.party->phones().empty());
}

}  // namespace
}  // namespace bravik::party::testing
