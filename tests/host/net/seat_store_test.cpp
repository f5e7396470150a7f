#include "host/net/seat_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/game_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string server = "ws://127.0.0.1:8765";

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace

// A seat kept again replaces its own file whole (the file exists by then, which a plain
// rename on Windows refuses), with the same bytes on every system and no fresh file left
// beside it; the other seat of the room has a file of its own.
TEST(SeatStore, ASeatKeptAgainReplacesItsOwnFile) {
  GameFolder scratch(GameFolder::empty);
  const fs::path folder = scratch.path() / "seats";
  const SeatStore store(folder);
  store.keep(server, {"ABCD", 1, "first"});
  store.keep(server, {"ABCD", 2, "second"});
  store.keep(server, {"ABCD", 1, "again"});

  EXPECT_EQ(store.find(server, "ABCD", 1), (SeatTicket{"ABCD", 1, "again"}));
  EXPECT_EQ(store.find(server, "ABCD", 2), (SeatTicket{"ABCD", 2, "second"}));
  EXPECT_EQ(fileText(folder / "ABCD-1.seat"), server + "\n1 again\n");
  EXPECT_EQ(fileText(folder / "ABCD-2.seat"), server + "\n2 second\n");
  std::vector<std::string> names = namesIn(folder);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ABCD-1.seat", "ABCD-2.seat"}));
}

// A seat is found only for the server, the room and the seat it was taken in; the one
// file a room of earlier games is found as its seat.
TEST(SeatStore, FindsOnlyTheSeatOfTheSameServerRoomAndSeat) {
  GameFolder scratch(GameFolder::empty);
  const fs::path folder = scratch.path() / "seats";
  const SeatStore store(folder);
  store.keep(server, {"ABCD", 1, "token"});

  EXPECT_FALSE(store.find("ws://127.0.0.1:9999", "ABCD", 1));
  EXPECT_FALSE(store.find(server, "WXYZ", 1));
  EXPECT_FALSE(store.find(server, "ABCD", 2));
  EXPECT_FALSE(SeatStore({}).find(server, "ABCD", 1));

  std::ofstream(folder / "OLDR.seat") << server << "\n2 old\n";
  EXPECT_EQ(store.find(server, "OLDR", 2), (SeatTicket{"OLDR", 2, "old"}));
  EXPECT_FALSE(store.find(server, "OLDR", 1));
}

// While one store holds a seat's lock, another (a second game of the same player) takes
// up the other kept seat or none; a lock let go, or never taken, is free again.
TEST(SeatStore, ASeatHeldByAnotherGameIsNotTakenUp) {
  GameFolder scratch(GameFolder::empty);
  const fs::path folder = scratch.path() / "seats";
  const SeatStore first(folder), second(folder);
  first.keep(server, {"ABCD", 1, "one"});

  std::optional<SeatStore::Kept> host = first.takeUp(server, "ABCD");
  ASSERT_TRUE(host);
  EXPECT_EQ(host->ticket, (SeatTicket{"ABCD", 1, "one"}));
  EXPECT_TRUE(host->lock.held());
  EXPECT_FALSE(second.takeUp(server, "ABCD")) << "the only kept seat is played";
  EXPECT_FALSE(second.hold("ABCD", 1));

  first.keep(server, {"ABCD", 2, "two"});
  std::optional<SeatStore::Kept> friendSeat = second.takeUp(server, "ABCD");
  ASSERT_TRUE(friendSeat);
  EXPECT_EQ(friendSeat->ticket.seat, 2);
  EXPECT_FALSE(first.takeUp(server, "ABCD")) << "both seats are played";

  host.reset();
  std::optional<SeatStore::Kept> back = first.takeUp(server, "ABCD");
  ASSERT_TRUE(back) << "a lock let go is free";
  EXPECT_EQ(back->ticket.seat, 1);
  std::optional<SeatLock> none = SeatStore({}).hold("ABCD", 1);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->held()) << "without a folder there is nothing to hold";
}
