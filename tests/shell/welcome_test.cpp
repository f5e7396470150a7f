// The title picture with its version and credit lines, on the headless host.
#include "shell/welcome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "host/headless/headless_host.h"
#include "pc/state.h"
#include "tests/support/game_folder.h"
#include "tests/support/picture_checks.h"

namespace {

class WelcomePicture : public ::testing::Test {
 protected:
  GameFolder folder{GameFolder::empty};
  HeadlessHost host;
};

TEST_F(WelcomePicture, LinesScrollThePictureUpTwoRows) {
  folder.writeFile("WELCOME.SGF", stripedPicture(0));
  // Centring gives column 40 - 13 / 2 = 33.5, rounded to the even 34, the same rule as the credit
  // is checked against below.
  const int versionColumn = 34, versionLength = 13;  // "Version 1.00D" centred
  expectRuns(host, [&] {
    showWelcomePicture();
    // Text cells hold only the red glyphs and their black background.
    auto isText = [](int row, int column, int length) {
      // Rows and columns count from 1 and a cell is 8 by 14 pixels, so row 22 covers y 294 to 307.
      for (int y = (row - 1) * 14; y < row * 14; ++y)
        for (int x = (column - 1) * 8; x < (column - 1 + length) * 8; ++x)
          if (screenPixel(x, y) != 0 && screenPixel(x, y) != 4) return false;
      return true;
    };
    EXPECT_TRUE(isText(22, versionColumn, versionLength));
    for (int y = 0; y < 308; ++y) {
      // The text covers x 264 to 367, so 263 and 369 lie just outside it and must still show the
      // picture, as must both edges. Two rows of 14 pixels make the shift of 28: y 0 has the
      // stripe of row 28, colour 1 + 28 % 15 = 14.
      for (int x : {0, versionColumn * 8 - 9, (versionColumn + versionLength) * 8 - 7, 639}) {
        ASSERT_EQ(screenPixel(x, y), 1 + (y + 28) % 15)
            << "moved up by 28 pixels: " << x << "," << y;
      }
    }
    for (int y = 308; y < 336; ++y)
      for (int x = 0; x < 640; x += 7) ASSERT_EQ(screenPixel(x, y), 0) << "rows 23 and 24 blank";
    // The credit stays on row 25, centred, with the picture's own rows around it.
    int creditStart = 640, creditEnd = 0;
    for (int x = 0; x < 640; ++x) {
      // y 336 is the top line of row 25, where the picture has colour 7. Text cells hold only 0
      // and 4, so whatever differs belongs to the credit.
      if (screenPixel(x, 336) == 1 + 336 % 15) continue;
      creditStart = std::min(creditStart, x);
      creditEnd = std::max(creditEnd, x);
    }
    ASSERT_LT(creditStart, creditEnd) << "credit printed on row 25";
    EXPECT_EQ(creditStart % 8, 0);
    int creditLength = (creditEnd - creditStart + 1) / 8;
    EXPECT_LE(creditLength, 78);
    EXPECT_EQ(creditStart / 8 + 1, std::nearbyint(40 - creditLength / 2.0)) << "centred";
    EXPECT_TRUE(isText(25, creditStart / 8 + 1, creditLength));
    EXPECT_EQ(pc::displayState().foreground, 15);
  });
  std::string text = host.screenText();
  EXPECT_EQ(textRow(text, 22).substr(versionColumn - 1, versionLength), "Version 1.00D");
  EXPECT_NE(textRow(text, 25).find("Skarnfeld"), std::string::npos) << textRow(text, 25);
}

TEST(ShippedWelcome, ShowsTheTitleAndWaitsWithABeep) {
  GameFolder folder;
  HeadlessHost host;
  // The key comes after three seconds; a clock at 3 or more afterwards shows that the picture
  // waited for it.
  host.setScript("after 3\nkey enter\n");
  expectRuns(host, [] { showWelcomePicture(); });
  EXPECT_EQ(beeps(host), 1);
  EXPECT_GE(host.monotonicSeconds(), 3.0);
  std::string text = host.screenText();
  EXPECT_NE(textRow(text, 22).find("Version 1.00D"), std::string::npos) << text;
  EXPECT_NE(textRow(text, 25).find("Skarnfeld"), std::string::npos) << text;
}

}  // namespace
