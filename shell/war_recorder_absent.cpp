#include "shell/program.h"
#include "shell/war_recorder.h"

// The shell of an edition that keeps no records of wars (the page): nothing is kept, so the
// record's code stays out of that edition's download.
void setWarRecorder(WarRecorder) {}
void beginWarRecord(protocol::WarKind) {}
void keepPlans() {}
void strikeBegins() {}
void recordStrike(int) {}
void recordReveal(const protocol::Reveal&) {}
void recordDecision(const protocol::Decision&) {}
void finishWarRecord() {}
