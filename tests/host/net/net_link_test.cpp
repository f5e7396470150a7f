// The desktop's link over a real WebSocket: a game message sent after the connection has
// opened but before the server has given the seat is held, then sent once, after it.
#include "host/net/net_link.h"

#include <gtest/gtest.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/link.h"
#include "protocol/codec.h"
#include "tests/support/fake_host.h"
#include "tests/support/game_folder.h"

namespace {

namespace net = boost::asio;
namespace websocket = boost::beast::websocket;
using net::ip::tcp;

const std::string room = "K7QM-2XPA";

// One connection's server on 127.0.0.1 and a free port: it keeps every frame it reads,
// gives the seat (and the other player's presence) only when told to, and reads until
// the client sends end_war.
class SeatingPeer {
 public:
  SeatingPeer() : acceptor(io, {net::ip::make_address("127.0.0.1"), 0}) {
    thread = std::thread([this] { serve(); });
  }
  ~SeatingPeer() {
    giveSeat();
    // A connection of its own ends an accept still waiting for the link's.
    boost::system::error_code ignored;
    tcp::socket poke(ioForPoke);
    poke.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ignored);
    poke.close(ignored);
    thread.join();
  }

  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port) + "/ws"; }
  void giveSeat() {
    std::lock_guard lock(mutex);
    seatGiven = true;
    changed.notify_all();
  }
  // What it read, in order; "seated" where it gave the seat; "error ..." if it failed.
  std::vector<std::string> log() {
    std::lock_guard lock(mutex);
    return entries;
  }

 private:
  void serve() {
    try {
      tcp::socket socket(io);
      acceptor.accept(socket);
      websocket::stream<tcp::socket> ws(std::move(socket));
      ws.accept();
      note(kindOf(read(ws)));
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return seatGiven; });
      }
      ws.text(true);
      ws.write(net::buffer(protocol::encode(protocol::Seated{room, 1, std::string(32, 'a')})));
      ws.write(net::buffer(protocol::encode(protocol::Presence{protocol::Opponent::present, 0})));
      note("seated");
      for (;;) {
        const std::string kind = kindOf(read(ws));
        note(kind);
        if (kind == "end_war") break;
      }
      ws.close(websocket::close_code::normal);
    } catch (const std::exception& error) {
      note(std::string("error ") + error.what());
    }
  }
  static std::string read(websocket::stream<tcp::socket>& ws) {
    boost::beast::flat_buffer buffer;
    ws.read(buffer);
    return boost::beast::buffers_to_string(buffer.data());
  }
  static std::string kindOf(const std::string& frame) {
    protocol::Decoded<protocol::ClientMessage> decoded = protocol::decodeClientMessage(frame);
    if (!decoded.message) return "undecodable " + frame;
    return std::visit(
        [](const auto& message) -> std::string {
          using Type = std::decay_t<decltype(message)>;
          if constexpr (std::is_same_v<Type, protocol::Create>) return "create";
          if constexpr (std::is_same_v<Type, protocol::Join>) return "join " + message.room;
          if constexpr (std::is_same_v<Type, protocol::Resume>) return "resume";
          if constexpr (std::is_same_v<Type, protocol::Plan>) return "plan";
          if constexpr (std::is_same_v<Type, protocol::Answer>)
            return std::string("answer ") + protocol::replyName(message.reply);
          return "end_war";
        },
        *decoded.message);
  }
  void note(const std::string& entry) {
    std::lock_guard lock(mutex);
    entries.push_back(entry);
  }

  net::io_context io, ioForPoke;
  tcp::acceptor acceptor;
  int port = acceptor.local_endpoint().port();
  std::mutex mutex;
  std::condition_variable changed;
  bool seatGiven = false;
  std::vector<std::string> entries;
  std::thread thread;
};

// Delivers to the link until `done` holds, for a minute at most.
bool deliverUntil(NetLink& link, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    link.deliver();
    link.await(0.1);
  }
  return true;
}

}  // namespace

TEST(NetLink, AGameMessageBeforeTheSeatIsHeldThenSentOnce) {
  struct Case {
    bool host;
    std::string seatRequest;
  };
  for (const Case& c : {Case{true, "create"}, Case{false, "join " + room}}) {
    SCOPED_TRACE(c.seatRequest);
    FakeHost fake;
    GameFolder scratch(GameFolder::empty);
    SeatingPeer peer;
    NetOptions options;
    options.server = peer.url();
    options.host = c.host;
    if (!c.host) options.join = room;
    const SeatStore seats(scratch.path() / "seats");
    NetLink link(options, seats, "net_link_test");
    link.attach();

    ASSERT_TRUE(deliverUntil(link, [&] { return !peer.log().empty(); }));
    link.send(protocol::encode(protocol::Answer{1, 1, protocol::Reply::yes}));
    peer.giveSeat();
    // The presence follows the seat: the link has taken the seat once it tells it.
    ASSERT_TRUE(deliverUntil(link, [] { return pc::linkPresence() == pc::LinkPresence::present; }));
    // Anything the link sends twice reaches the peer before this.
    link.send(protocol::encode(protocol::EndWar{}));
    ASSERT_TRUE(deliverUntil(link, [&] {
      const std::vector<std::string> log = peer.log();
      return log.back() == "end_war" || log.back().starts_with("error");
    }));
    EXPECT_EQ(peer.log(),
              (std::vector<std::string>{c.seatRequest, "seated", "answer yes", "end_war"}));
  }
}
