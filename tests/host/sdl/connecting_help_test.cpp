// The window's help while the game waits on the network war's link: with nothing at the
// server's address, the help line names the address, says that it is tried again and,
// before the server's first word (the connecting screen), that Esc goes back to the menu;
// with the real server answering, nothing. The game's own screens are left as they are.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "host/net/net_link.h"
#include "host/sdl/sdl_host.h"
#include "pc/link.h"
#include "tests/host/sdl/sdl_fixture.h"
#include "tests/server/server_process.h"

namespace {

// A port of 127.0.0.1 bound but not listening, so that connections to it are refused.
class RefusingPort {
 public:
  RefusingPort() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      ADD_FAILURE() << "no port to refuse";
    port = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(fd); }
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
};

// The host's clock put forward at will, so that the test need not wait three seconds.
class SkewedClockHost : public SdlHost {
 public:
  using SdlHost::SdlHost;
  double monotonicSeconds() override { return SdlHost::monotonicSeconds() + skew; }
  double skew = 0;
};

class SdlConnectingHelp : public SdlHostTest {
 protected:
  // A window whose link creates a room on the server at `port`.
  void useLink(int port) {
    closeHost();
    pc::resetPcState();
    NetOptions options;
    options.host = true;
    options.server = "127.0.0.1:" + std::to_string(port);
    link = std::make_unique<NetLink>(options, SeatStore({}), "skarnfeld", [] {
      SDL_Event event{};
      event.type = SdlHost::linkEvent();
      SDL_PushEvent(&event);
    });
    SdlHost::Config config;
    config.help = true;
    config.link = link.get();
    auto made = std::make_unique<SkewedClockHost>(config);
    clock = made.get();
    host = std::move(made);
    pc::installHost(host.get());
    link->attach();
  }
  // The help line after a quiet wait on the link.
  std::string helpAfterAWait() {
    host->inputAwaited(pc::InputWait::link);
    clock->skew += SdlHost::helpDelay + 0.1;
    host->waitRetrace();
    return host->window().help();
  }
  void TearDown() override {
    closeHost();
    link.reset();
    SdlHostTest::TearDown();
  }

  std::unique_ptr<NetLink> link;
  SkewedClockHost* clock = nullptr;
};

TEST_F(SdlConnectingHelp, NothingAtTheAddressIsSaidUnderThePictureWithTheWayOut) {
  RefusingPort nothing;
  useLink(nothing.port);
  const std::string address = "ws://127.0.0.1:" + std::to_string(nothing.port) + "/ws";
  EXPECT_EQ(helpAfterAWait(),
            address + " does not answer, trying again. Esc goes back to the menu");
  EXPECT_EQ(pc::linkPresence(), pc::LinkPresence::none) << "still connecting";
}

TEST_F(SdlConnectingHelp, AServerThatAnswersLeavesTheWaitWithoutHelp) {
  ServerProcess server;
  useLink(server.port());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (pc::linkPresence() == pc::LinkPresence::none &&
         std::chrono::steady_clock::now() < deadline)
    pc::linkWait(1);
  ASSERT_EQ(pc::linkPresence(), pc::LinkPresence::waitingForOpponent) << "seated in a new room";
  EXPECT_EQ(helpAfterAWait(), "");
}

}  // namespace
