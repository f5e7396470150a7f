// What one address may take of the real server, and how long rooms no one plays in are
// kept: from their stored change time, across restarts.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/server/seated_pair.h"
#include "tests/server/server_process.h"

namespace {

using namespace protocol;
using namespace std::chrono_literals;
using WallClock = std::chrono::system_clock;

// What a client must present to resume a seat after its connection has gone.
struct Seat {
  std::string room;
  int seat = 1;
  std::string token;
};

// A room made by one player, who then leaves it.
Seat leftUnjoined(unsigned short port) {
  // The connection lasts only as long as this function: the client is destroyed on return, which
  // leaves the room with nobody in it.
  TestClient creator(port);
  creator.send(Create{});
  const Seated seated = creator.expect<Seated>();
  creator.expect<Presence>();
  return {seated.room, 1, seated.token};
}

// A room of two players, who then leave it.
Seat leftJoined(unsigned short port) {
  // Both clients go when the pair is destroyed at the end of the function, after the room and the
  // first seat's token have been copied out.
  const SeatedPair pair(port);
  return {pair.room, 1, pair.tokens[0]};
}

// Whether the server still holds the room: the seat is resumed, then left again.
bool held(unsigned short port, const Seat& seat) {
  TestClient client(port);
  client.send(Resume{seat.room, seat.seat, seat.token});
  // Only two answers are foreseen: Resumed, or an Error, which must be noRoom. With any other
  // message std::get throws and the test fails, so a refusal for another cause is not silently
  // taken for an expired room.
  const ServerMessage answer = client.receive();
  if (std::holds_alternative<Resumed>(answer)) return true;
  EXPECT_EQ(std::get<Error>(answer).code, ErrorCode::noRoom);
  return false;
}

// Waits, with a generous deadline, until the server has given the room up.
bool givenUp(unsigned short port, const Seat& seat) {
  // Polls every 50 ms, each time over a new connection that ends when held returns, so the probe
  // does not stay in the room it is waiting to see go.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (held(port, seat)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// Sets the stored change time of a room in the store of a stopped server.
void storeChangedAgo(const std::filesystem::path& store, const std::string& room,
                     std::chrono::seconds ago) {
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &database), SQLITE_OK);
  // The column holds whole seconds since the epoch: for ago = 2h the value is the present count
  // less 7200.
  const auto when =
      std::chrono::duration_cast<std::chrono::seconds>((WallClock::now() - ago).time_since_epoch())
          .count();
  const std::string change =
      "UPDATE rooms SET changed = " + std::to_string(when) + " WHERE code = '" + room + "'";
  EXPECT_EQ(sqlite3_exec(database, change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // An UPDATE that matches no row still succeeds in SQLite, so the count is what proves that the
  // room was found.
  EXPECT_EQ(sqlite3_changes(database), 1);
  sqlite3_close(database);
}

TEST(ServerLimits, AnAddressCreatesItsShareOfRoomsAMinuteAndAnotherAddressStillCreates) {
  ServerProcess server({"--creations-per-minute", "3"});
  std::vector<Seat> made;
  // Three creations use up the allowance of 3, each on its own connection, so the fourth refusal
  // below must come from a count kept for the address.
  for (int k = 0; k < 3; ++k) made.push_back(leftUnjoined(server.port()));
  TestClient fourth(server.port());
  fourth.send(Create{});
  const Error refused = fourth.expect<Error>();
  EXPECT_EQ(refused.code, ErrorCode::busy);
  EXPECT_EQ(refused.message,
            "This address has made 3 rooms in the last minute; try again in a "
            "minute.");
  // The refused client sends again on the same connection, which shows that busy leaves it open.
  fourth.send(Join{made[0].room});
  EXPECT_EQ(fourth.expect<Seated>().seat, 2) << "joining is not creating";

  // The second argument is the local address to connect from; both are loopback addresses, but the
  // server sees two different clients.
  TestClient elsewhere(server.port(), "127.0.0.2");
  elsewhere.send(Create{});
  EXPECT_EQ(elsewhere.expect<Seated>().seat, 1);
}

TEST(ServerLimits, AnAddressThatFailsItsShareOfJoinsIsShutOutAndAnotherAddressStillJoins) {
  ServerProcess server({"--failed-joins", "3"});
  const Seat waiting = leftUnjoined(server.port());
  struct Failure {
    ClientMessage message;
    ErrorCode code;
  };
  // The three failures differ on purpose: joining an unknown room, resuming a real room with a
  // wrong token, and resuming an unknown room. All must count, since a limit of 3 is reached only
  // if none is overlooked.
  const std::vector<Failure> failures = {
      {Join{"ZZZZ-ZZZZ"}, ErrorCode::noRoom},
      {Resume{waiting.room, 1, std::string(32, '0')}, ErrorCode::badToken},
      {Resume{"ZZZZ-ZZZY", 2, waiting.token}, ErrorCode::noRoom},
  };
  // Each on a connection of its own: they count against the address, not the connection.
  for (const Failure& failure : failures) {
    TestClient guesser(server.port());
    guesser.send(failure.message);
    EXPECT_EQ(guesser.expectError(), failure.code) << encode(failure.message);
  }
  TestClient shutOut(server.port());
  shutOut.send(Join{waiting.room});
  const Error refused = shutOut.expect<Error>();
  EXPECT_EQ(refused.code, ErrorCode::flood) << "even the right code, once shut out";
  EXPECT_EQ(refused.message,
            "This address has asked for too many rooms that do not exist or with a wrong token; "
            "try again in 60 seconds.");
  // Unlike the busy refusal of a creation, this one also ends the connection.
  EXPECT_TRUE(shutOut.closedByServer());

  TestClient elsewhere(server.port(), "127.0.0.2");
  elsewhere.send(Join{waiting.room});
  EXPECT_EQ(elsewhere.expect<Seated>().seat, 2);
  TestClient again(server.port());
  // The token is the right one here too: being shut out covers resuming as well as joining.
  again.send(Resume{waiting.room, 1, waiting.token});
  EXPECT_EQ(again.expectError(), ErrorCode::flood) << "another address's join frees nothing";
}

TEST(ServerLimits, AServerHoldingMaxRoomsRefusesANewRoomWithBusy) {
  ServerProcess server({"--max-rooms", "2"});
  // Nobody is in either room any more, yet both still count towards the limit of 2.
  const Seat first = leftUnjoined(server.port());
  leftUnjoined(server.port());
  for (const char* from : {"127.0.0.1", "127.0.0.2"}) {
    TestClient third(server.port(), from);
    third.send(Create{});
    const Error refused = third.expect<Error>();
    EXPECT_EQ(refused.code, ErrorCode::busy) << from;
    EXPECT_EQ(refused.message, "The server holds as many rooms as it can; try later.");
  }
  TestClient guest(server.port());
  guest.send(Join{first.room});
  EXPECT_EQ(guest.expect<Seated>().seat, 2) << "the rooms it holds are played";
}

// One room of the expiry test: whether a second player ever joined, how old its last change is
// made to look, and whether it should survive.
struct ExpiryCase {
  const char* name;
  bool joined;
  std::chrono::seconds changedAgo;
  bool kept;
};

// The change times are set in the stopped server's store: a restart must take them from
// there, not start every room's clock afresh.
TEST(ServerLimits, RoomsNoOneIsInAreGivenUpCountedFromTheirStoredChange) {
  // Each pair of ages lies on both sides of a default limit. An unjoined room goes at two hours
  // but stays at ten minutes; a joined one, kept a week, goes at eight days but stays at six.
  const std::vector<ExpiryCase> cases = {
      {"never joined, made two hours ago", false, 2h, false},
      {"never joined, made ten minutes ago", false, 10min, true},
      {"joined, last changed eight days ago", true, 8 * 24h, false},
      {"joined, last changed six days ago", true, 6 * 24h, true},
  };
  ServerProcess server;
  std::vector<Seat> seats;
  for (const ExpiryCase& c : cases) {
    seats.push_back(c.joined ? leftJoined(server.port()) : leftUnjoined(server.port()));
  }
  // The server is stopped before its store is edited, so it cannot overwrite the new times and has
  // to read them when it starts again.
  server.kill();
  for (size_t k = 0; k < cases.size(); ++k) {
    storeChangedAgo(server.store(), seats[k].room, cases[k].changedAgo);
  }
  server.restart();
  // All four are counted as loaded, the two overdue ones included; those are given up only
  // afterwards.
  EXPECT_EQ(server.roomsAtStart(), 4);
  // The overdue rooms are awaited first. Once they are gone the server has done its clearing, so
  // finding the other two still held means they were spared, not merely not yet reached.
  for (size_t k = 0; k < cases.size(); ++k) {
    if (!cases[k].kept) {
      EXPECT_TRUE(givenUp(server.port(), seats[k])) << cases[k].name;
    }
  }
  for (size_t k = 0; k < cases.size(); ++k) {
    if (cases[k].kept) {
      EXPECT_TRUE(held(server.port(), seats[k])) << cases[k].name;
    }
  }
}

TEST(ServerLimits, ARoomNoOneJoinedIsGivenUpAfterTheUnjoinedExpiry) {
  // One second makes the unjoined limit short enough to wait for, while the limit for joined rooms
  // keeps its default.
  ServerProcess server({"--unjoined-expiry", "1"});
  const Seat unjoined = leftUnjoined(server.port()), joined = leftJoined(server.port());
  // This client stays connected to the end of the test, so its room has one player and no joiner
  // but is not empty, unlike the unjoined one.
  TestClient waiting(server.port());
  waiting.send(Create{});
  const Seated stays = waiting.expect<Seated>();
  EXPECT_TRUE(givenUp(server.port(), unjoined));
  // Asked only after the unjoined room has gone, so the joined room, made at nearly the same time,
  // has outlived the one-second limit too.
  EXPECT_TRUE(held(server.port(), joined)) << "a joined room is kept a week";
  TestClient guest(server.port());
  guest.send(Join{stays.room});
  EXPECT_EQ(guest.expect<Seated>().seat, 2) << "a room with its maker in it stays";
}

}  // namespace
