#pragma once
// How many connections the process may hold before its descriptors run out, keeping
// `headroom` of them for what seated players' play needs besides their connections (the
// store, the links to Redis, the page's files). Accepting pauses at the limit and resumes
// `resumeBelow` connections under it, so that a full server neither spins on "Too many
// open files" nor pauses and resumes with every connection.
#include <cstddef>

class DescriptorLimit {
 public:
  static constexpr std::size_t headroom = 16;
  static constexpr std::size_t resumeBelow = 8;

  // `limit`: the process's open-file limit; `inUse`: its descriptors that are not
  // connections.
  DescriptorLimit(std::size_t limit, std::size_t inUse)
      : most_(limit > inUse + headroom ? limit - inUse - headroom : 0) {}
  // The process's own limit (getrlimit) and the descriptors it has open now.
  static DescriptorLimit ofProcess();

  // With this many connections open: whether accepting must pause, and whether it may
  // go on again.
  bool full(std::size_t connections) const { return connections >= most_; }
  bool roomAgain(std::size_t connections) const { return connections + resumeBelow <= most_; }
  std::size_t connectionsAtMost() const { return most_; }

 private:
  std::size_t most_;
};
