// Hostile typing at every prompt of a whole war: every byte a keyboard can send, lines far
// longer than a line may hold, and floods of keys while the strike, its countdown and the
// replay run. The war must play through as scripted and leave a valid Top 10 file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "tests/support/game_folder.h"

namespace {

// Every byte from 1 to 255 but the two that end a script line or a typed one (10 and 13).
std::string everyByte() {
  std::string bytes;
  for (int c = 1; c <= 255; ++c)
    if (c != 10 && c != 13) bytes += static_cast<char>(c);
  return bytes;
}

const std::string longLine(300, 'Z');  // no answer anywhere, and longer than a line holds

// Both hostile lines, each ended by Enter: neither may be taken as an answer. Every byte
// meets "Redo from start" (its comma leaves more than one item), the long line is no reply.
// The item after them comes a second later: an item right after keys that overfill the
// type-ahead buffer can land behind them in the buffer, where the next flush drops it.
std::string hostileLines() {
  return "type " + everyByte() + "\nkey enter\nline " + longLine + "\nafter 1\n";
}

// Keys that, were they left in the keyboard, would answer the second-strike question
// with N and its confirmation with Y, ending the war before the second strike.
std::string flood() {
  return "type " + std::string("n\ry\rn\ry\rn\ry\rq\x01\xff") + "\n";
}

const char* const natoLaunch[] = {"Amsterdam", "Anchorage", "Ankara", "Athens",     "Atlanta",
                                  "Barcelona", "Bergen",    "Bonn",   "Birmingham", "Boston"};
const char* const natoTargets[] = {"Moscow", "Leningrad", "Kiev",     "Minsk", "Berlin",
                                   "Warsaw", "Prague",    "Budapest", "Sofia", "Bucharest",
                                   "Omsk",   "Tashkent",  "Baku",     "Riga",  "Odessa"};

// One NATO plan; with `hostile` its first entries are preceded by the hostile lines.
std::string plan(bool hostile) {
  std::string text = "expect Enter cities to launch from\n";
  if (hostile) text += hostileLines();
  for (const char* city : natoLaunch) text += std::string("line ") + city + "\n";
  text += "expect Target Select\n";
  if (hostile) text += hostileLines();
  for (const char* city : natoTargets) text += std::string("line ") + city + "\n";
  return text;
}

// A strike flooded with keys: in the countdown, at the casualty totals, during the replay
// and at its closing wait. 60 keys in all, so the type-ahead buffer never overflows.
std::string floodedStrike() {
  return flood() + "expect Total Neatral Deaths are\n" + flood() + "after 5\n" + flood() +
         "after 30\n" + flood();
}

std::string hostileWar() {
  std::string text = "expect Version\nkey enter\nexpect Enter number of option\n";
  text += hostileLines() + "line 1\n";
  text += plan(true) + floodedStrike();
  // "Are you sure ?" asks again after "Redo from start" and goes back to the question
  // after the long line.
  text += "expect Proceed with second strike ?\n" + hostileLines() + "line n\n";
  text += "expect Are you sure ?\n" + hostileLines();
  text += "expect Proceed with second strike ?\nline y\n";
  text += plan(false) + floodedStrike();
  // The long line is the name, cut to 20 characters.
  text += "expect What is your name ?\n" + hostileLines();
  text += "expect The Top 10\nkey enter\n";
  text += "expect Enter number of option\nline 6\n";
  text += "expect Do you really want to quit\n" + hostileLines();
  text += "expect Enter number of option\nline 6\n";
  text += "expect Do you really want to quit\nline y\n";
  return text;
}

TEST(HostileInput, WholeWarPlaysThroughAndTheTopTenStaysValid) {
  GameFolder folder;
  HeadlessHost::Options options;
  options.seed = 1;
  HeadlessHost host(options);
  host.setScript(hostileWar());

  EXPECT_EQ(runHeadless(host), 0);
  EXPECT_TRUE(host.scriptFinished()) << "the screen at the end:\n" << host.screenText();

  std::vector<uint8_t> table = folder.readFile("TOP10.DAT");
  ASSERT_EQ(table.size(), 220u);
  EXPECT_EQ(std::string(table.begin(), table.begin() + 20), std::string(20, 'Z'));
  int score = table[20] | (table[21] << 8);
  EXPECT_GT(score, 0);
  EXPECT_EQ(std::vector<uint8_t>(table.begin() + 22, table.end()), std::vector<uint8_t>(198, 0))
      << "only the one war is entered";
}

}  // namespace
