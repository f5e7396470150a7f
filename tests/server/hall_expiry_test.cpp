// The hall gives up only the rooms no one is in: a room whose maker has left while the
// other player stays is kept past its lifetime, as long as anyone is in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "protocol/codec.h"
#include "server/hall.h"
#include "server/sqlite_store.h"

namespace {

namespace fs = std::filesystem;
using namespace protocol;
using namespace std::chrono_literals;

// A connection that keeps what the hall sends it.
struct Connection : Client {
  std::vector<std::string> sent;
  void send(const std::string& text) override { sent.push_back(text); }
  void close() override {}
  // The first message of the type the hall sent.
  template <class Message>
  Message first() const {
    for (const std::string& text : sent) {
      Decoded<ServerMessage> decoded = decodeServerMessage(text);
      if (decoded.message && std::holds_alternative<Message>(*decoded.message))
        return std::get<Message>(*decoded.message);
    }
    ADD_FAILURE() << "no such message among " << sent.size();
    return {};
  }
};

TEST(HallExpiry, ARoomIsKeptPastItsLifetimeWhileEitherPlayerIsInIt) {
  const fs::path folder =
      fs::temp_directory_path() / ("skarnfeld-hall-expiry-" + std::to_string(getpid()));
  fs::remove_all(folder);
  {
    SqliteStore store(folder / "rooms.db");
    HallOptions options;
    options.unjoinedLifetime = 1s;
    options.roomLifetime = 1s;
    Hall hall(store, options);
    // Two rooms of two players; in the first the maker leaves and the guest stays, the
    // second, changed no earlier, both leave.
    Connection maker, guest, otherMaker, otherGuest;
    hall.receive(maker, encode(Create{}));
    const Seated made = maker.first<Seated>();
    hall.receive(guest, encode(Join{made.room}));
    hall.receive(otherMaker, encode(Create{}));
    hall.receive(otherGuest, encode(Join{otherMaker.first<Seated>().room}));
    ASSERT_EQ(hall.roomCount(), 2u);
    hall.leave(maker);
    hall.leave(otherMaker);
    hall.leave(otherGuest);

    // Once the room no one is in has outlived its lifetime, the other has too.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (hall.roomCount() == 2 && std::chrono::steady_clock::now() < deadline) {
      hall.tick();
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(hall.roomCount(), 1u);
    Connection back;
    hall.receive(back, encode(Resume{made.room, 1, made.token}));
    EXPECT_EQ(back.first<Resumed>().room, made.room) << "the maker takes the seat up again";
  }
  fs::remove_all(folder);
}

}  // namespace
