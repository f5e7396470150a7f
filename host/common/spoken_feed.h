#pragma once
// What a voice says of the line feed's announcements, shaped for a player listening: a
// strike's hit report said short, a line said in the stretch before the last wait for
// input left out (a slot of a screen repeats its heading), a list said after the question
// that follows it, and an answer the game did not take (it asks the same again, printing
// nothing new) said so. The hosts keep each
// announcement's full text in their histories.
#include <string>
#include <vector>

#include "host/common/announcement.h"

class SpokenFeed {
 public:
  // The words for an announcement (cp437, like its text); empty for a repeated line and
  // for a list, which is held for the program's wait.
  std::string spoken(const Announcement& announcement);
  // The program waits for input: the words of the list held, once; else empty.
  std::string takeList();
  // And then: "Not taken: ..." when it waits for an answer (a typed line or a pick) and
  // the answer typed before was met with nothing new; else empty.
  std::string waiting(bool answerAwaited);

 private:
  std::vector<std::string> round, lastRound;  // the lines since the last wait, and before it
  bool roundRepeats = false;                  // this round left out a line of the one before
  bool roundListed = false;                   // this round showed a list
  bool listed = false;                        // the screen lists what may be answered
  bool typed = false;                         // characters typed since the last line
  std::string prompt;                         // the last question the program waited at
  std::string answer;                         // the answer typed, while nothing new followed it
  std::string heldList;                       // a list's words, said at the next wait
};

// A hit report said short, its city, "again" and its dead rounded ("Kiev, 1.4 million",
// "Madrid again, 814 thousand"); any other line as it is.
std::string shortLine(const std::string& line);
