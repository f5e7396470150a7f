#pragma once
// Start-up and the main menu. Returns only by throwing ProgramEnd.
#include <array>
#include <functional>

#include "protocol/war_record.h"

void runProgram();
void mainMenu();
// Start-up, then the war of the room the link watches, to its end; no menu. Returns only
// by throwing ProgramEnd.
void runWatchProgram();

// What a host that keeps records of wars is told as each war fought from the menu goes.
struct WarRecorder {
  // As each strike begins: the PC's time of day in seconds, kept with the strike.
  std::function<double()> strikeClock;
  // As the war ends: its record, whose world is left empty for the host, which knows the
  // city files' bytes.
  std::function<void(const protocol::WarRecord&)> warOver;
};
// An empty recorder keeps no records.
void setWarRecorder(WarRecorder recorder);

// Start-up without the title, then the recorded war fought again without asking anything;
// as each strike begins, setClock is given the record's time of day of it. Returns the
// totals its strikes left. Throws std::runtime_error for a plan that breaks the rules.
std::array<long long, 3> replayProgram(const protocol::WarRecord& record,
                                       const std::function<void(double)>& setClock);
