// A fault in handling one message: the server's own listener, sessions and hall, with a
// throw planted in the hall for one frame. That connection is closed with an error and a
// log line; every other room plays on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "server/address_limit.h"
#include "server/hall.h"
#include "server/listener.h"
#include "server/sqlite_store.h"
#include "tests/server/seated_pair.h"
#include "tests/server/war_plans.h"

namespace {

namespace fs = std::filesystem;
using namespace protocol;

const std::string plantedFrame = R"({"v":1,"type":"end_war","planted":true})";

// The hall as the server runs it, but for the planted frame, on which it throws.
class PlantedFaultHall : public Hall {
 public:
  using Hall::Hall;
  void receive(Client& client, std::string_view text) override {
    if (text == plantedFrame) throw std::runtime_error("planted fault");
    Hall::receive(client, text);
  }
};

class HandlerFault : public ::testing::Test {
 protected:
  void SetUp() override {
    // The plans first: the city tables are the hall's once its thread runs.
    plans = {screenPlan(1, {}, 0), screenPlan(2, {}, 1)};
    std::string pattern = (fs::temp_directory_path() / "skarnfeld-handler-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    // The server's log, read back by the test.
    savedErrors = dup(STDERR_FILENO);
    const int log = open((folder / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, STDERR_FILENO);
    close(log);
    store.emplace(folder / "rooms.db");
    hall.emplace(*store, HallOptions{});
    listener.emplace(io,
                     boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0),
                     *hall, std::nullopt, std::nullopt, limit);
    listener->start();
    port = listener->endpoint().port();
    thread = std::thread([this] { io.run(); });
  }
  void TearDown() override {
    io.stop();
    thread.join();
    dup2(savedErrors, STDERR_FILENO);
    close(savedErrors);
    fs::remove_all(folder);
  }
  std::string logText() const {
    std::ifstream in(folder / "log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::array<PlanBody, 2> plans;
  fs::path folder;
  int savedErrors = -1;
  AddressLimit limit{0};
  std::optional<SqliteStore> store;
  std::optional<PlantedFaultHall> hall;
  // After the hall: the sessions its handlers still hold leave the hall as they go.
  boost::asio::io_context io{1};
  std::optional<Listener> listener;
  std::thread thread;
  unsigned short port = 0;
};

TEST_F(HandlerFault, AThrowInOneConnectionsHandlerClosesItAndEveryOtherRoomPlaysOn) {
  SeatedPair faulty(port), calm(port);
  calm.nato->send(Plan{1, 1, plans[0]});
  calm.nato->expect<PlanAccepted>();
  calm.wto->expect<OpponentPlanned>();

  faulty.nato->sendText(plantedFrame);
  const Error error = faulty.nato->expect<Error>();
  EXPECT_EQ(error.code, ErrorCode::busy);
  EXPECT_EQ(error.message, "The server failed on this message; the connection is closed.");
  EXPECT_TRUE(faulty.nato->closedByServer());
  EXPECT_EQ(faulty.wto->expect<Presence>().opponent, Opponent::away);

  calm.wto->send(Plan{1, 1, plans[1]});
  calm.wto->expect<PlanAccepted>();
  calm.nato->expect<OpponentPlanned>();
  EXPECT_EQ(calm.wto->expect<Reveal>(), calm.nato->expect<Reveal>());
  TestClient back(port);
  back.send(Resume{faulty.room, 1, faulty.tokens[0]});
  EXPECT_EQ(back.expect<Resumed>().phase, Phase::planning) << "the faulty room is whole";

  const std::string log = logText();
  EXPECT_NE(log.find("Z error a message from 127.0.0.1 in room " + faulty.room +
                     " failed: planted fault; its connection is closed"),
            std::string::npos)
      << log;
}

}  // namespace
