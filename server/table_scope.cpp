/*
 * Two process-wide atomics carry the rule: a claim stores its thread's id in owner, and a scope
 * checks that id before taking the open flag.
 */
#include "server/table_scope.h"

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

std::atomic<std::thread::id> owner;  // no thread while nothing claims the tables
std::atomic<bool> open{false};

}  // namespace

TableScope::TableScope() {
  const std::thread::id claimed = owner.load();
  if (claimed != std::thread::id() && claimed != std::this_thread::get_id())
    throw std::logic_error("the game tables are set only on the server's thread");
  // Testing and setting in one step lets just one of two simultaneous openings through.
  if (open.exchange(true)) throw std::logic_error("the game tables are already set for a check");
}

TableScope::~TableScope() {
  open = false;
}

TableClaim::TableClaim() {
  std::thread::id none;
  if (!owner.compare_exchange_strong(none, std::this_thread::get_id()))
    throw std::logic_error("the game tables are already claimed by a thread");
}

TableClaim::~TableClaim() {
  owner = std::thread::id();
}
