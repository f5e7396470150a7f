#pragma once
// Header-only: the names of what the servers sharing one Redis keep there. A room's
// state, the instance that owns it, each instance's rooms and lease, and the
// channels on which the instances pass on their players' messages.
#include <string>

namespace redis_keys {

inline std::string room(const std::string& code) {
  return "skarnfeld:room:" + code;
}
inline std::string owner(const std::string& code) {
  return "skarnfeld:owner:" + code;
}
inline std::string roomsOf(const std::string& instance) {
  return "skarnfeld:rooms:" + instance;
}
inline std::string alive(const std::string& instance) {
  return "skarnfeld:alive:" + instance;
}
inline std::string channelOf(const std::string& instance) {
  return "skarnfeld:to:" + instance;
}
// The names of the instances that have run, for finding those whose leases ran out.
inline const std::string instances = "skarnfeld:instances";
// Heard by every instance: an instance that has (re)started.
inline const std::string everyone = "skarnfeld:all";

}  // namespace redis_keys
