#pragma once
// Counted fault injection: the K-th file operation or the K-th printed line of a run
// fails once with a run-time error number, so that a sweep can fail every one in turn.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

struct CountedFault {
  int64_t at = 0;  // which operation fails, counted from 1
  int number = 0;  // the run-time error it raises
};

// A run of file operations of one kind on one file, such as the reads of a picture.
struct FileOperationRun {
  int64_t first;  // the number of its first operation
  std::string operation, name;
};

// Reads "K:ERROR" (K from 1, ERROR from 1 to 255). Throws std::invalid_argument.
CountedFault parseCountedFault(const std::string& text);

// Counts the operations of one kind and answers the one that is to fail.
class OperationCounter {
 public:
  explicit OperationCounter(std::optional<CountedFault> fault = std::nullopt) : fault(fault) {}
  // One more operation: the error number it is to raise, or 0.
  int count() {
    ++done;
    return fault && fault->at == done ? fault->number : 0;
  }
  int64_t operations() const { return done; }

 private:
  std::optional<CountedFault> fault;
  int64_t done = 0;
};
