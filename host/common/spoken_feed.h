#pragma once
// What a voice says of the line feed's announcements, shaped for a player listening: a
// strike's hit report said short with its city's side, a line said in the stretch before
// the last wait for input left out (a slot of a screen repeats its heading) and a slot's
// count said short, a list said after the question that follows it, an answer the game did
// not take (it asks the same again, printing nothing new) said so, the countdown's seconds
// counted and the end of the instant replay said. The hosts keep each announcement's full
// text in their histories.
#include <map>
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
  // the answer typed before was met with nothing new, and "Replay ended." at the wait
  // that ends the instant replay; else empty.
  std::string waiting(bool answerAwaited);
  // The program waits for a key: its help (the host's words), once after what the screen
  // announced since the help was last said; else empty.
  std::string helpFor(const std::string& help);
  // A beep sounded: on a screen without text (the countdown's) the number it shows, from 10
  // down to 0 and none after; else empty.
  std::string beeped(bool screenBlank);

 private:
  void learnSides(const std::vector<std::string>& lines);

  std::vector<std::string> round, lastRound;  // the lines since the last wait, and before it
  bool roundRepeats = false;                  // this round left out a line of the one before
  bool roundListed = false;                   // this round showed a list
  bool listed = false;                        // the screen lists what may be answered
  bool typed = false;                         // characters typed since the last line
  std::string prompt;                         // the last question the program waited at
  std::string answer;                         // the answer typed, while nothing new followed it
  std::string heldList;                       // a list's words, said at the next wait
  std::string listSide;                       // the side whose cities the next list holds
  std::map<std::string, std::string> sides;   // each city listed, its side ("NATO", "WTO"...)
  int count = 10;                             // the countdown's next number
  bool replaying = false;                     // the instant replay is showing
  bool announced = false;                     // something was announced since the help
};

// A hit report said short, its city's side when known, the city, "again" and its dead
// rounded ("WTO Kiev, 1.4 million", "Madrid again, 814 thousand"); any other line as it is.
std::string shortLine(const std::string& line, const std::string& side = "");
// The city a hit report names; empty for any other line.
std::string hitCity(const std::string& line);
