// The window's help while the game waits on the network war's link: with nothing at the
// server's address, the help line names the address and says that it is tried again; on
// the connecting screen and the waits for the other player it adds that Esc leaves the
// room, which closes the link and lets the panel make a new one. A seat the server refuses
// during the war is said on the help line and in the panel, and the window plays on. What
// the friend's game says its player does is said there too, and the window tells the
// friend what its own player does. The game's own screens are left as they are.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/net/net_link.h"
#include "host/sdl/sdl_host.h"
#include "pc/link.h"
#include "tests/host/sdl/sdl_fixture.h"
#include "tests/server/server_process.h"
#include "tests/server/test_client.h"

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
  // A window whose link creates a room on the server at `port`; the panel's wars are noted.
  void useLink(int port, const std::filesystem::path& seats = {}) {
    closeHost();
    pc::resetPcState();
    NetOptions options;
    options.host = true;
    options.server = "127.0.0.1:" + std::to_string(port);
    link = std::make_unique<NetLink>(options, SeatStore(seats), "skarnfeld", [] {
      SDL_Event event{};
      event.type = SdlHost::linkEvent();
      SDL_PushEvent(&event);
    });
    link->refusalInWarEnds = false;
    SdlHost::Config config;
    config.help = true;
    config.link = link.get();
    config.server = options.server;
    config.startLink = [this](const NetOptions& net) { started.push_back(net); };
    config.endLink = [this] { link.reset(); };
    auto made = std::make_unique<SkewedClockHost>(config);
    clock = made.get();
    host = std::move(made);
    pc::installHost(host.get());
    link->roomKnown = [this](const std::string& room, const std::string& roomLink) {
      host->roomMade(room, roomLink);
    };
    link->attach();
  }
  // The help line after a quiet wait on the link, the screen having printed `screen`.
  std::string helpAfterAWait(const std::vector<std::string>& screen,
                             pc::InputWait kind = pc::InputWait::link) {
    for (const std::string& text : screen) host->textPrinted(10, 1, text, true);
    host->inputAwaited(kind);
    clock->skew += SdlHost::helpDelay + 0.1;
    host->waitRetrace();
    return host->window().help();
  }
  void awaitSeat() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pc::linkPresence() == pc::LinkPresence::none &&
           std::chrono::steady_clock::now() < deadline)
      pc::linkWait(1);
    ASSERT_EQ(pc::linkPresence(), pc::LinkPresence::waitingForOpponent) << "seated in a new room";
  }
  std::string title() const {
    return SDL_GetWindowTitle(SDL_GetWindowFromID(host->window().windowId()));
  }
  void TearDown() override {
    closeHost();
    link.reset();
    SdlHostTest::TearDown();
  }

  std::unique_ptr<NetLink> link;
  std::vector<NetOptions> started;
  SkewedClockHost* clock = nullptr;
};

// What the game prints on each of its waits on the link, and the help said under it.
struct Screen {
  const char* name;
  std::vector<std::string> printed;
  bool leftByEsc;
};
const Screen screens[] = {
    {"connecting", {"Connecting to the server."}, true},
    {"waiting for the plan",
     {"Waiting for the WTO's plan", "The WTO player has not joined yet.", "Room K7QM-2XPA"},
     true},
    {"waiting for the answer",
     {"Proceed with second strike ? ", std::string(79, ' '), "Waiting for NATO's answer",
      std::string(79, ' '), "The NATO player is connected."},
     true},
    {"the question's first key",
     {"Waiting for the WTO's plan", "Proceed with second strike ? "},
     false},
};

TEST_F(SdlConnectingHelp, NothingAtTheAddressIsSaidUnderThePictureWithTheWayOut) {
  RefusingPort nothing;
  const std::string trouble =
      "ws://127.0.0.1:" + std::to_string(nothing.port) + "/ws does not answer, trying again";
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    useLink(nothing.port);
    EXPECT_EQ(helpAfterAWait(screen.printed),
              screen.leftByEsc ? trouble + ". Esc: leave the room" : trouble);
    EXPECT_EQ(pc::linkPresence(), pc::LinkPresence::none) << "still connecting";
  }
  // At the game's own waits the trouble goes before the help's own words.
  EXPECT_EQ(helpAfterAWait({"Enter number of option "}, pc::InputWait::line),
            trouble + ". Type your answer and press Enter. F2: play a friend");
}

TEST_F(SdlConnectingHelp, AServerThatAnswersLeavesOnlyTheWayOut) {
  ServerProcess server;
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    useLink(server.port());
    awaitSeat();
    EXPECT_EQ(helpAfterAWait(screen.printed), screen.leftByEsc ? "Esc: leave the room" : "");
  }
}

TEST_F(SdlConnectingHelp, LeavingTheRoomClosesTheLinkAndThePanelMakesANewOne) {
  ServerProcess server;
  useLink(server.port());
  awaitSeat();
  const std::string room = pc::linkRoom();
  ASSERT_FALSE(room.empty());
  ASSERT_EQ(title(), "Vorhaxa: Skarnfeld - Room " + room);
  sendKey(SDLK_F2);
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  typed.text.windowID = host->window().windowId();
  SDL_strlcpy(typed.text.text, "h", sizeof typed.text.text);
  send(typed);
  EXPECT_TRUE(started.empty()) << "a window in a room plays that room";

  pc::leaveLink();
  EXPECT_EQ(link, nullptr) << "the link is closed";
  EXPECT_EQ(pc::linkSeat(), 0) << "the menu's 3 plays at one keyboard again";
  EXPECT_EQ(pc::linkRoom(), "");
  EXPECT_EQ(title(), "Vorhaxa: Skarnfeld");
  host->waitRetrace();
  const std::vector<std::string>& lines = host->window().panel();
  const std::string said = "Left room " + room + ". H or J plays a friend again";
  EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end())
      << testing::PrintToString(lines);
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Room " + room), lines.end())
      << "the room left is not shown";
  send(typed);
  ASSERT_EQ(started.size(), 1u) << "H hosts a new war";
  EXPECT_TRUE(started[0].host);
  EXPECT_EQ(started[0].server, "127.0.0.1:" + std::to_string(server.port()));
}

TEST_F(SdlConnectingHelp, ASeatTakenUpElsewhereIsSaidInTheWindowWhichPlaysOn) {
  ServerProcess server;
  std::string folder = (std::filesystem::temp_directory_path() / "skarnfeld-seats-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  useLink(server.port(), folder);
  awaitSeat();
  const std::string room = pc::linkRoom();
  const std::string url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/ws";
  std::optional<SeatTicket> ticket = SeatStore(folder).find(url, room, 1);
  ASSERT_TRUE(ticket) << "the seat is kept";
  // Another connection takes the seat up with its ticket: the server puts this one out.
  TestClient other(server.port());
  other.send(protocol::Resume{ticket->room, ticket->seat, ticket->token});
  other.expect<protocol::Resumed>();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (link && std::chrono::steady_clock::now() < deadline) pc::linkWait(1);
  EXPECT_EQ(link, nullptr) << "the link is closed";
  EXPECT_EQ(pc::linkSeat(), 0);
  EXPECT_EQ(title(), "Vorhaxa: Skarnfeld");
  const std::string help = helpAfterAWait(screens[1].printed);
  EXPECT_EQ(help.rfind("The server refused the seat: ", 0), 0u) << help;
  EXPECT_EQ(help.substr(help.size() - std::string("Esc: leave the room").size()),
            "Esc: leave the room")
      << help;
  sendKey(SDLK_F2);
  host->waitRetrace();
  const std::vector<std::string>& lines = host->window().panel();
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& line) {
                           return line.rfind("The server refused the seat: ", 0) == 0;
                         }),
            lines.end())
      << testing::PrintToString(lines);
  pc::leaveLink();
  host->waitRetrace();
  EXPECT_EQ(helpAfterAWait({"Enter number of option "}, pc::InputWait::line),
            "Type your answer and press Enter. F2: play a friend")
      << "the refusal is said until the room is left";
  std::filesystem::remove_all(folder);
}

// What the friend's game says its player does, and the words of the help line and the panel.
struct FriendDoing {
  protocol::Doing doing;
  const char* words;
};
const FriendDoing friendDoings[] = {
    {protocol::Doing::menu, "The friend is here, at the menu"},
    {protocol::Doing::planning, "The friend is here and planning"},
    {protocol::Doing::sent, "The friend is here and has sent the plan"},
    {protocol::Doing::answering,
     "The friend is here and answering \"Proceed with second strike ?\""},
    {protocol::Doing::answered, "The friend is here and has answered"},
};

TEST_F(SdlConnectingHelp, WhatTheFriendDoesIsSaidOnTheHelpLineAndInThePanel) {
  ServerProcess server;
  useLink(server.port());
  awaitSeat();
  auto friendGame = std::make_unique<TestClient>(server.port());
  friendGame->send(protocol::Join{pc::linkRoom()});
  friendGame->expect<protocol::Seated>();
  sendKey(SDLK_F2);
  for (const FriendDoing& step : friendDoings) {
    SCOPED_TRACE(protocol::doingName(step.doing));
    friendGame->send(protocol::Activity{step.doing});
    // The server passes a change on within about a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (link->opponentDoing() != step.doing && std::chrono::steady_clock::now() < deadline)
      pc::linkWait(1);
    ASSERT_EQ(pc::linkPresence(), pc::LinkPresence::present);
    const std::string words = step.words;
    EXPECT_EQ(helpAfterAWait(screens[1].printed), words + ". Esc: leave the room");
    EXPECT_EQ(helpAfterAWait({"Enter number of option "}, pc::InputWait::line),
              words + ". Type your answer and press Enter. F2: play a friend");
    const std::vector<std::string>& lines = host->window().panel();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), words + ". Esc, then 3 at the menu, plays the war"),
        lines.end())
        << testing::PrintToString(lines);
  }
  // A friend whose connection is gone is away, whatever they did last.
  friendGame.reset();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (pc::linkPresence() != pc::LinkPresence::away &&
         std::chrono::steady_clock::now() < deadline)
    pc::linkWait(1);
  EXPECT_EQ(helpAfterAWait(screens[1].printed), "The friend is away. Esc: leave the room");
  EXPECT_EQ(link->opponentDoing(), std::nullopt);
}

// What the friend's game hears next of what this window's player does.
std::optional<protocol::Doing> heard(TestClient& friendGame) {
  while (std::optional<std::string> frame = friendGame.receiveText()) {
    const auto decoded = protocol::decodeServerMessage(*frame);
    if (!decoded.message) continue;
    if (const auto* told = std::get_if<protocol::OpponentActivity>(&*decoded.message))
      return told->doing;
  }
  return std::nullopt;
}

TEST_F(SdlConnectingHelp, TheFriendIsToldWhenThePlayerGoesFromTheMenuIntoTheWarAndBack) {
  ServerProcess server;
  useLink(server.port());
  awaitSeat();
  const auto showMenu = [this] {
    host->textPrinted(20, 1, "Enter number of option ", false);
    host->inputAwaited(pc::InputWait::line);
    host->waitRetrace();
  };
  const auto choose = [this](const std::string& typed) {
    for (char c : typed) host->lineEdited(c, false);
    host->inputAwaited(pc::InputWait::none);
    host->waitRetrace();
  };
  // The panel sets up its link at the menu, which the window read before: it is told too.
  host->useLink(nullptr);
  showMenu();
  host->useLink(link.get());
  host->waitRetrace();
  TestClient friendGame(server.port());
  friendGame.send(protocol::Join{pc::linkRoom()});
  friendGame.expect<protocol::Seated>();
  EXPECT_EQ(heard(friendGame), protocol::Doing::menu) << "told on seating";
  // The menu takes the first character of the reply's item, quoted or not.
  choose("3");
  EXPECT_EQ(heard(friendGame), protocol::Doing::planning);
  showMenu();
  EXPECT_EQ(heard(friendGame), protocol::Doing::menu);
  choose(" \"3\"");
  EXPECT_EQ(heard(friendGame), protocol::Doing::planning);
}

}  // namespace
