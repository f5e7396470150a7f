#include "host/net/server_address.h"

#include <algorithm>
#include <cctype>

ServerAddress parseServerUrl(const std::string& url) {
  const std::string scheme = "ws://";
  if (url.rfind(scheme, 0) != 0) {
    throw std::invalid_argument(url.rfind("wss://", 0) == 0
                                    ? "wss:// is not spoken here; use ws:// (a proxy ends TLS)"
                                    : "the server URL must start with ws://");
  }
  ServerAddress address;
  std::string rest = url.substr(scheme.size());
  // The path goes first, so a colon in it is not taken for the port's: "box:90/a" leaves "box:90"
  // and the path "/a".
  if (const size_t slash = rest.find('/'); slash != std::string::npos) {
    address.path = rest.substr(slash);
    rest.resize(slash);
  }
  if (!rest.empty() && rest.front() == '[') {
    // An IPv6 address in brackets, with the port after it.
    const size_t close = rest.find(']');
    if (close == std::string::npos) throw std::invalid_argument("no ] after the IPv6 address");
    // The brackets are dropped: "[::1]:90" gives the host "::1" and leaves ":90".
    address.host = rest.substr(1, close - 1);
    rest.erase(0, close + 1);
    if (!rest.empty() && rest.front() != ':') throw std::invalid_argument("junk after the address");
  } else {
    address.host = rest.substr(0, rest.find(':'));
    rest.erase(0, address.host.size());
  }
  if (!rest.empty()) {
    address.port = rest.substr(1);
    // Tested before stoi runs: five digits at most cannot overflow it, and a colon with nothing
    // after it is refused.
    const bool digits = !address.port.empty() && address.port.size() <= 5 &&
                        std::all_of(address.port.begin(), address.port.end(),
                                    [](unsigned char c) { return std::isdigit(c); });
    if (!digits || std::stoi(address.port) < 1 || std::stoi(address.port) > 65535)
      throw std::invalid_argument("the port must be a number from 1 to 65535");
  }
  if (address.host.empty()) throw std::invalid_argument("the server URL names no host");
  return address;
}
