#pragma once
// The screens of a war over the link: waiting for the other machine, with the other
// player's presence, the line that the other player ended the war, and the server's
// totals when they are not this machine's.
#include <array>
#include <string>

// "NATO" or "WTO" for a seat.
std::string seatSide(int seat);

// Where the player of `opponentSeat` stands, as one line.
std::string presenceLine(int opponentSeat);

// A screen of its own in the planning screens' colours of `seat`: waiting for the
// other side's plan, the presence line under it, the room's code at the bottom.
void showWaitingForPlan(int seat, const std::string& presence);
// Before the server has answered for the first time.
void showConnecting(int seat);
// Under the second-strike question: waiting for the other side's answer and the
// presence line.
void showWaitingForAnswer(int seat, const std::string& presence);

// Under the question: the other player ended the war; waits for a key.
void showEndedByOpponent(int opponentSeat);

// The server's casualty totals on a screen of their own; waits for a key.
void showServerTotals(const std::array<long long, 3>& deaths);

// A refused plan: the server's reason on a screen of its own; waits for a key.
void showPlanRefused(const std::string& reason);
