#pragma once
// Whether the server can serve, for GET /healthz: each part it depends on (the room store,
// Redis where used) has a check that answers, perhaps later, with nothing when it is well
// or with the reason it is not. One server a process, so one set of checks a process.
#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Health {
 public:
  // Nothing when the part is well, else why it is not.
  using Answer = std::function<void(std::optional<std::string> problem)>;
  // Asks the part; the answer may come later on the same executor, or not at all.
  using Check = std::function<void(Answer)>;

  // A check under a name, which the problems it finds are told by; the same name again
  // replaces it.
  void add(const std::string& name, Check check);
  void remove(const std::string& name);

  // Asks every check at once; `done` gets the problems found, empty when all are well. A
  // check that has not answered within `deadline` is a problem too, and a later answer is
  // ignored.
  void check(const boost::asio::any_io_executor& executor, std::chrono::milliseconds deadline,
             std::function<void(std::vector<std::string> problems)> done) const;

 private:
  struct Named {
    std::string name;
    Check check;
  };
  std::vector<Named> checks_;
};

// The server's checks.
Health& serverHealth();
