/*
 * Keeps a borrowed host pointer; asking before installation throws logic_error, which
 * retriedOperation does not catch.
 */
#include "pc/host.h"

#include <stdexcept>

namespace pc {

namespace {
Host* installedHost = nullptr;
}  // namespace

void installHost(Host* host) {
  installedHost = host;
}

Host& host() {
  if (!installedHost) throw std::logic_error("no host installed");
  return *installedHost;
}

}  // namespace pc
