/*
 * Holds the sums over a run's results and carries them from one process to another as lines of
 * text, each a keyword with its value. readTally adds to what is there, so reading several
 * processes' output into one Tally merges it. The formats of writeTally and readTally have to
 * change together.
 */
#include "bench/bots/tally.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Sorts its own copy, so the caller's order is kept. Of 10 values a share of 0.9 gives rank 9 and
// index 8, the second largest; 0.99 gives rank 10, the largest.
double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The nearest-rank percentile: the smallest value with at least that share at or below it.
  const double rank = std::ceil(share * static_cast<double>(values.size()));
  const size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
  return values[std::min(index, values.size() - 1)];
}

void writeTally(const Tally& tally, std::FILE* file) {
  std::fprintf(file, "seated %ld\nfinished %ld\nplans %ld\nlost %ld\n", tally.roomsSeated,
               tally.roomsFinished, tally.plansSent, tally.lost);
  for (const auto& [kind, count] : tally.errors)
    std::fprintf(file, "error %ld %s\n", count, kind.c_str());
  for (double time : tally.revealMilliseconds) std::fprintf(file, "reveal %.4f\n", time);
}

void readTally(Tally& tally, std::FILE* file) {
  char line[512];
  while (std::fgets(line, sizeof line, file)) {
    // Otherwise the newline would become part of the error's name, which is its key in the map.
    line[std::strcspn(line, "\n")] = 0;
    long count = 0;
    double time = 0;
    // Set by %n to where the error's name begins: 8 in "error 3 opponent away". The name may hold
    // spaces, so it is taken as the rest of the line.
    int used = 0;
    if (std::sscanf(line, "reveal %lf", &time) == 1)
      tally.revealMilliseconds.push_back(time);
    else if (std::sscanf(line, "seated %ld", &count) == 1)
      tally.roomsSeated += count;
    else if (std::sscanf(line, "finished %ld", &count) == 1)
      tally.roomsFinished += count;
    else if (std::sscanf(line, "plans %ld", &count) == 1)
      tally.plansSent += count;
    else if (std::sscanf(line, "lost %ld", &count) == 1)
      tally.lost += count;
    else if (std::sscanf(line, "error %ld %n", &count, &used) == 1)
      tally.errors[line + used] += count;
  }
}
