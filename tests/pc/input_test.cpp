#include <gtest/gtest.h>

#include "host/common/screen_text.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/random.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "pc/text.h"
#include "tests/support/fake_host.h"

namespace {

struct InputCase {
  const char* typed;
  pc::InputForm form;
  const char* expected;
  int redos;
};

// Types the keys of `typed` ("\r" for Enter) one a second from t = 1.
void typeAt(FakeHost& fake, const std::string& typed) {
  double t = 1;
  for (char c : typed) fake.keyAt(t++, std::string(1, c));
}

TEST(InputLine, SingleItemAndWholeLineForms) {
  const InputCase cases[] = {
      {"  Paris  \r", pc::InputForm::singleItem, "Paris", 0},
      {"Paris,Rome\rRome\r", pc::InputForm::singleItem, "Rome", 1},
      {"\r", pc::InputForm::singleItem, "", 0},
      {"\"Bonn\" x\r\"Bonn\"\r", pc::InputForm::singleItem, "Bonn", 1},
      {"\" a, b \"\r", pc::InputForm::singleItem, " a, b ", 0},
      {"  a, b  \r", pc::InputForm::wholeLine, "  a, b  ", 0},
      {"Parxs\b\bis\r", pc::InputForm::wholeLine, "Paris", 0},
  };
  for (const InputCase& c : cases) {
    FakeHost fake;
    pc::setScreenMode(8);
    typeAt(fake, c.typed);
    pc::locate(3, 1);
    EXPECT_EQ(pc::inputLine("Name", {c.form, true, false}), c.expected) << c.typed;
    int expectedRow = 4 + 2 * c.redos;
    EXPECT_EQ(pc::cursorRow(), expectedRow) << c.typed << ": each redo prints two more lines";
  }
}

TEST(InputLine, StayOnTheLineKeepsTheCursorAfterTheEcho) {
  FakeHost fake;
  pc::setScreenMode(8);
  typeAt(fake, "yes\r");
  pc::locate(11, 54);
  EXPECT_EQ(pc::inputLine("", {pc::InputForm::singleItem, false, true}), "yes");
  EXPECT_EQ(pc::cursorRow(), 11);
  EXPECT_EQ(pc::cursorColumn(), 57);
}

std::string textRow(int row) {
  std::string screen = visibleScreenText();
  size_t start = 0;
  for (int r = 1; r < row; ++r) start = screen.find('\n', start) + 1;
  return screen.substr(start, screen.find('\n', start) - start);
}

TEST(InputLine, BackspaceStepsBackOverAnEchoThatWrapped) {
  // Six characters fill columns 75 to 80, two more wrap into the window's last row;
  // three Backspaces erase them and the sixth, and Z takes the sixth's cell.
  struct Case {
    int startRow;
    int echoRow;  // where the first six stand once the window has scrolled
    int wrapRow;  // where G and H stood, after Z's own scroll
  } cases[] = {
      {25, 25, 23},  // the screen's last row lies below the window and never scrolls
      {24, 23, 24},  // the window's last row scrolls up with the wrap
  };
  for (const Case& c : cases) {
    FakeHost fake;
    pc::setScreenMode(9);
    typeAt(fake, "ABCDEFGH\b\b\bZ\r");
    pc::locate(c.startRow, 75);
    EXPECT_EQ(pc::inputLine("", {pc::InputForm::wholeLine, false, true}), "ABCDEZ");
    EXPECT_EQ(textRow(c.echoRow), std::string(74, ' ') + "ABCDEZ") << c.startRow;
    EXPECT_EQ(textRow(c.wrapRow), "") << "G and H are erased: " << c.startRow;
  }
}

// An answer typed on the text window's top row: the whole screen's, and a window's
// further down.
TEST(InputLine, BackspaceOnTheWindowsTopRowBlanksTheCellAndStepsBack) {
  for (int top : {1, 5}) {
    FakeHost fake;
    pc::setScreenMode(8);
    pc::setTextWindow(top, 20);
    typeAt(fake, "ABC\b\b\r");
    EXPECT_EQ(pc::inputLine("", {pc::InputForm::wholeLine, false, true}), "A") << top;
    EXPECT_EQ(textRow(top), "A") << "B and C are blanked, top row " << top;
    EXPECT_EQ(pc::cursorRow(), top);
    EXPECT_EQ(pc::cursorColumn(), 2) << "the cursor stands where B was, top row " << top;
  }
}

TEST(InputLine, LinesHoldAtMost255Characters) {
  FakeHost fake;
  pc::setScreenMode(8);
  pc::setTextWindow();
  typeAt(fake, std::string(300, 'k') + "\r");
  EXPECT_EQ(pc::inputLine("", {pc::InputForm::wholeLine, false, false}), std::string(255, 'k'));
}

TEST(ReadKey, DoesNotWaitAndKeepsTheTypedOrder) {
  FakeHost fake;
  EXPECT_EQ(pc::readKey(), "");
  pc::deliverKey("a");
  pc::deliverKey(std::string("\0H", 2));
  EXPECT_EQ(pc::readKey(), "a");
  EXPECT_EQ(pc::readKey(), std::string("\0H", 2));
  EXPECT_EQ(pc::readKey(), "");
}

TEST(SleepSeconds, EndsAfterItsTimeOrAtAKeyPressedDuringIt) {
  FakeHost fake;
  pc::sleepSeconds(2);
  EXPECT_NEAR(fake.now, 2.0, 1 / 18.2);

  pc::deliverKey("q");  // already waiting: does not end the next wait
  double start = fake.now;
  pc::sleepSeconds(3);
  EXPECT_NEAR(fake.now - start, 3.0, 1 / 18.2);

  fake.keyAt(fake.now + 0.5, "w");
  start = fake.now;
  pc::sleepSeconds(0);
  EXPECT_NEAR(fake.now - start, 0.5, 1e-9);
  EXPECT_EQ(pc::readKey(), "q") << "the keys stay in the buffer";
  EXPECT_EQ(pc::readKey(), "w");

  fake.keyAt(fake.now + 1, "");  // a shift key ends a wait but types nothing
  start = fake.now;
  pc::sleepSeconds(5);
  EXPECT_NEAR(fake.now - start, 1.0, 1e-9);
  EXPECT_EQ(pc::readKey(), "");
}

TEST(Clock, TimerAdvancesInTicksAndWrapsAtMidnight) {
  FakeHost fake;
  fake.midnightOffset = 0;
  fake.now = 10.0 / 18.2 + 0.01;
  float t = pc::timerSeconds();
  EXPECT_NEAR(t, 0.54f, 0.001f) << "ten whole ticks, in hundredths";
  fake.midnightOffset = 86399.9;
  fake.now = 0.2;
  EXPECT_LT(pc::timerSeconds(), 1.0f);
}

TEST(Random, SeedingRestartsTheSequence) {
  FakeHost fake;
  pc::seedRandom(42.5);
  float a = pc::randomUnit(), b = pc::randomUnit();
  pc::seedRandom(42.5);
  EXPECT_EQ(pc::randomUnit(), a);
  EXPECT_EQ(pc::randomUnit(), b);
  pc::seedRandom(7);
  for (int i = 0; i < 100000; ++i) {
    float r = pc::randomUnit();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
  }
}

}  // namespace
