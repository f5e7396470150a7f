#include "host/web/engine_link.h"

namespace {

// A page without a server: nothing is ever sent or arrives, and the PC keeps seat 0, so
// menu choice "3" stays the war at one keyboard.
class NoLink : public LinkChannel {
 public:
  void attach() override {}
  void send(const std::string&) override {}
  bool deliver() override { return false; }
  void await(double) override {}
};

}  // namespace

LinkChannel& engineLink() {
  static NoLink link;
  return link;
}
