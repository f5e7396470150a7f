#pragma once
// A link for the tests of a network war on the headless host (header-only): the test
// speaks for the server, answering what the game sends, at once or at a virtual time.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/common/link_channel.h"
#include "pc/host.h"
#include "pc/state.h"

class LinkPeer : public LinkChannel {
 public:
  explicit LinkPeer(int seat, std::string room = "K7QM-2XPA") : seat(seat), room(std::move(room)) {}

  // Called with every message the game sends, after it is kept in `sent`.
  std::function<void(const std::string& json)> onSend;
  std::vector<std::string> sent;

  // A message from the server, delivered once the virtual clock has reached `at`.
  void say(const std::string& json, double at = 0) { arrivals.push_back({at, json, {}, 0}); }
  void presence(pc::LinkPresence presence, double graceLeft, double at = 0) {
    arrivals.push_back({at, "", presence, graceLeft});
  }

  void attach() override {
    pc::setLinkSeat(seat);
    pc::setLinkRoom(room);
  }
  void send(const std::string& json) override {
    sent.push_back(json);
    if (onSend) onSend(json);
  }
  bool deliver() override {
    bool delivered = false;
    const double now = pc::host().monotonicSeconds();
    for (auto it = arrivals.begin(); it != arrivals.end();) {
      if (it->at > now) {
        ++it;
        continue;
      }
      Arrival arrival = std::move(*it);
      it = arrivals.erase(it);
      if (arrival.json.empty())
        pc::deliverLinkPresence(arrival.presence, arrival.graceLeft);
      else
        pc::deliverLinkMessage(arrival.json);
      delivered = true;
    }
    return delivered;
  }
  void await(double /*seconds*/) override {}

 private:
  struct Arrival {
    double at;
    std::string json;  // empty for a presence
    pc::LinkPresence presence;
    double graceLeft;
  };
  int seat;
  std::string room;
  std::vector<Arrival> arrivals;
};
