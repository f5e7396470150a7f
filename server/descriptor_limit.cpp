#include "server/descriptor_limit.h"

#include <sys/resource.h>

#include <filesystem>
#include <limits>

DescriptorLimit DescriptorLimit::ofProcess() {
  rlimit limit{};
  std::size_t most = std::numeric_limits<std::size_t>::max();
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    most = static_cast<std::size_t>(limit.rlim_cur);
  }
  // Less the one the listing itself holds open.
  std::size_t open = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end;
       !error && entry != end; entry.increment(error)) {
    ++open;
  }
  return DescriptorLimit(most, error || open == 0 ? headroom : open - 1);
}
