#include "bench/bots/tally.h"

#include <algorithm>
#include <cmath>

void Tally::merge(const Tally& other) {
  revealMilliseconds.insert(revealMilliseconds.end(), other.revealMilliseconds.begin(),
                            other.revealMilliseconds.end());
  for (const auto& [kind, count] : other.errors) errors[kind] += count;
  lost += other.lost;
  roomsSeated += other.roomsSeated;
  roomsFinished += other.roomsFinished;
  plansSent += other.plansSent;
}

long Tally::errorCount() const {
  long count = 0;
  for (const auto& entry : errors) count += entry.second;
  return count;
}

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The nearest-rank percentile: the smallest value with at least that share at or below it.
  const double rank = std::ceil(share * static_cast<double>(values.size()));
  const size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
  return values[std::min(index, values.size() - 1)];
}
