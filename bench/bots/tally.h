#pragma once
// What the bots of one process saw: the reveal latencies, the errors by kind and the
// messages that never came. The processes' tallies are merged for the report.
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct Tally {
  std::vector<double> revealMilliseconds;  // one a reveal: second plan sent to both reveals in
  std::map<std::string, long> errors;      // kind -> count
  long lost = 0;                           // messages the protocol promised that never came
  long roomsSeated = 0;
  long roomsFinished = 0;
  long plansSent = 0;

  void error(const std::string& kind) { ++errors[kind]; }
  void merge(const Tally& other);
  long errorCount() const;
};

// A tally as lines of text, for a process of bots to hand its tally to the one that
// reports; readTally adds the lines it reads to the tally.
void writeTally(const Tally& tally, std::FILE* file);
void readTally(Tally& tally, std::FILE* file);

// The value below which the given share (0 to 1) of the sorted values lies.
double percentile(std::vector<double> values, double share);
