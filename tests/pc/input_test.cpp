#include <gtest/gtest.h>

#include "display/services.h"
#include "host/common/screen_text.h"
#include "tests/display/fake_host.h"

namespace {

struct InputCase {
  const char* typed;
  InputForm form;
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
      {"  Paris  \r", InputForm::singleItem, "Paris", 0},
      {"Paris,Rome\rRome\r", InputForm::singleItem, "Rome", 1},
      {"\r", InputForm::singleItem, "", 0},
      {"\"Bonn\" x\r\"Bonn\"\r", InputForm::singleItem, "Bonn", 1},
      {"\" a, b \"\r", InputForm::singleItem, " a, b ", 0},
      {"  a, b  \r", InputForm::wholeLine, "  a, b  ", 0},
      {"Parxs\b\bis\r", InputForm::wholeLine, "Paris", 0},
  };
  for (const InputCase& c : cases) {
    FakeHost fake;
    setScreenMode(8);
    typeAt(fake, c.typed);
    locate(3, 1);
    EXPECT_EQ(inputLine("Name", {c.form, true, false}), c.expected) << c.typed;
    int expectedRow = 4 + 2 * c.redos;
    EXPECT_EQ(cursorRow(), expectedRow) << c.typed << ": each redo prints two more lines";
  }
}

TEST(InputLine, StayOnTheLineKeepsTheCursorAfterTheEcho) {
  FakeHost fake;
  setScreenMode(8);
  typeAt(fake, "yes\r");
  locate(11, 54);
  EXPECT_EQ(inputLine("", {InputForm::singleItem, false, true}), "yes");
  EXPECT_EQ(cursorRow(), 11);
  EXPECT_EQ(cursorColumn(), 57);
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
    setScreenMode(9);
    typeAt(fake, "ABCDEFGH\b\b\bZ\r");
    locate(c.startRow, 75);
    EXPECT_EQ(inputLine("", {InputForm::wholeLine, false, true}), "ABCDEZ");
    EXPECT_EQ(textRow(c.echoRow), std::string(74, ' ') + "ABCDEZ") << c.startRow;
    EXPECT_EQ(textRow(c.wrapRow), "") << "G and H are erased: " << c.startRow;
  }
}

TEST(InputLine, LinesHoldAtMost255Characters) {
  FakeHost fake;
  setScreenMode(8);
  setTextWindow();
  typeAt(fake, std::string(300, 'k') + "\r");
  EXPECT_EQ(inputLine("", {InputForm::wholeLine, false, false}), std::string(255, 'k'));
}

TEST(ReadKey, DoesNotWaitAndKeepsTheTypedOrder) {
  FakeHost fake;
  EXPECT_EQ(readKey(), "");
  deliverKey("a");
  deliverKey(std::string("\0H", 2));
  EXPECT_EQ(readKey(), "a");
  EXPECT_EQ(readKey(), std::string("\0H", 2));
  EXPECT_EQ(readKey(), "");
}

TEST(SleepSeconds, EndsAfterItsTimeOrAtAKeyPressedDuringIt) {
  FakeHost fake;
  sleepSeconds(2);
  EXPECT_NEAR(fake.now, 2.0, 1 / 18.2);

  deliverKey("q");  // already waiting: does not end the next wait
  double start = fake.now;
  sleepSeconds(3);
  EXPECT_NEAR(fake.now - start, 3.0, 1 / 18.2);

  fake.keyAt(fake.now + 0.5, "w");
  start = fake.now;
  sleepSeconds(0);
  EXPECT_NEAR(fake.now - start, 0.5, 1e-9);
  EXPECT_EQ(readKey(), "q") << "the keys stay in the buffer";
  EXPECT_EQ(readKey(), "w");

  fake.keyAt(fake.now + 1, "");  // a shift key ends a wait but types nothing
  start = fake.now;
  sleepSeconds(5);
  EXPECT_NEAR(fake.now - start, 1.0, 1e-9);
  EXPECT_EQ(readKey(), "");
}

TEST(Clock, TimerAdvancesInTicksAndWrapsAtMidnight) {
  FakeHost fake;
  fake.midnightOffset = 0;
  fake.now = 10.0 / 18.2 + 0.01;
  float t = timerSeconds();
  EXPECT_NEAR(t, 0.54f, 0.001f) << "ten whole ticks, in hundredths";
  fake.midnightOffset = 86399.9;
  fake.now = 0.2;
  EXPECT_LT(timerSeconds(), 1.0f);
}

TEST(Random, SeedingRestartsTheSequence) {
  FakeHost fake;
  seedRandom(42.5);
  float a = randomUnit(), b = randomUnit();
  seedRandom(42.5);
  EXPECT_EQ(randomUnit(), a);
  EXPECT_EQ(randomUnit(), b);
  seedRandom(7);
  for (int i = 0; i < 100000; ++i) {
    float r = randomUnit();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
  }
}

}  // namespace
