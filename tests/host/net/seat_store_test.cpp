#include "host/net/seat_store.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// A second seat in the same room replaces the first whole (the file exists by then, which
// a plain rename on Windows refuses), with the same bytes on every system and no fresh
// file left beside it.
TEST(SeatStore, ASeatKeptAgainReplacesTheRoomsFile) {
  GameFolder scratch(GameFolder::empty);
  const fs::path folder = scratch.path() / "seats";
  const SeatStore store(folder);
  store.keep(server, {"ABCD", 1, "first"});
  store.keep(server, {"ABCD", 2, "second"});

  EXPECT_EQ(store.find(server, "ABCD"), (SeatTicket{"ABCD", 2, "second"}));
  EXPECT_EQ(fileText(folder / "ABCD.seat"), server + "\n2 second\n");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"ABCD.seat"});
}

// A seat is found only for the server and the room it was taken in.
TEST(SeatStore, FindsOnlyTheSeatOfTheSameServerAndRoom) {
  GameFolder scratch(GameFolder::empty);
  const SeatStore store(scratch.path() / "seats");
  store.keep(server, {"ABCD", 1, "token"});

  EXPECT_FALSE(store.find("ws://127.0.0.1:9999", "ABCD"));
  EXPECT_FALSE(store.find(server, "WXYZ"));
  EXPECT_FALSE(SeatStore({}).find(server, "ABCD"));
}
