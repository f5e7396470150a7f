#pragma once
// The record of the war being fought, kept as it goes and handed to the host's recorder
// (setWarRecorder in shell/program.h) once the war is over.
#include <array>

#include "protocol/war_record.h"

// A new war of this kind: whatever was kept of an earlier one is dropped.
void beginWarRecord(protocol::WarKind kind);
// Both players' plans as the plan tables hold them once planned.
std::array<protocol::PlanBody, 2> plannedSides();
// Just before a strike: the time of day it begins at, kept for the next strike recorded.
void strikeBegins();
// A strike fought at one keyboard: its plans and the totals the strike left.
void recordStrike(int round, const std::array<protocol::PlanBody, 2>& plans);
// A strike as the server revealed it.
void recordReveal(const protocol::Reveal& reveal);
void recordDecision(const protocol::Decision& decision);
// The war is over: a war with its first strike and decision goes to the recorder.
void finishWarRecord();
