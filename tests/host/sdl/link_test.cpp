// The window with a link: what the game sends reaches the link, and a message handed
// over by the link's own thread ends a wait on the link at once, woken by the window's
// link event.
#include "pc/link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/common/link_channel.h"
#include "tests/host/sdl/sdl_fixture.h"

namespace {

// Messages that come on a thread of their own, as the desktop's client hands them over.
class ThreadedLink : public LinkChannel {
 public:
  ~ThreadedLink() override {
    if (thread.joinable()) thread.join();
  }
  // After `seconds` the message arrives and the window is woken.
  void arriveAfter(double seconds, const std::string& json) {
    thread = std::thread([this, seconds, json] {
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      {
        std::lock_guard lock(mutex);
        inbox.push_back(json);
      }
      SDL_Event wake{};
      wake.type = SdlHost::linkEvent();
      SDL_PushEvent(&wake);
    });
  }
  void attach() override { pc::setLinkSeat(1); }
  void send(const std::string& json) override { sent.push_back(json); }
  bool deliver() override {
    std::lock_guard lock(mutex);
    const bool any = !inbox.empty();
    for (const std::string& json : inbox) pc::deliverLinkMessage(json);
    inbox.clear();
    return any;
  }
  void await(double) override {}

  std::vector<std::string> sent;

 private:
  std::mutex mutex;
  std::deque<std::string> inbox;
  std::thread thread;
};

class SdlLink : public SdlHostTest {};

TEST_F(SdlLink, AMessageFromTheLinksThreadEndsTheWaitAtOnce) {
  ThreadedLink link;
  closeHost();
  pc::resetPcState();
  SdlHost::Config config;
  config.link = &link;
  host = std::make_unique<SdlHost>(config);
  pc::installHost(host.get());
  link.attach();
  EXPECT_EQ(pc::linkSeat(), 1);

  pc::linkSend("{\"v\":1,\"type\":\"end_war\"}");
  EXPECT_EQ(link.sent, std::vector<std::string>{"{\"v\":1,\"type\":\"end_war\"}"});

  link.arriveAfter(0.3, "{\"v\":1,\"type\":\"opponent_planned\",\"war\":1,\"round\":1}");
  const auto start = std::chrono::steady_clock::now();
  pc::linkWait(2);  // without the wake the window would sleep to the end of it
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(pc::linkReceive(), "{\"v\":1,\"type\":\"opponent_planned\",\"war\":1,\"round\":1}");
  EXPECT_GE(waited, 0.29);
  EXPECT_LT(waited, 1.0) << "woken by the link's event";
}

}  // namespace
