
#include "planning/match_key.h"

#include <gtest/gtest.h>

#include "tests/planning/planning_fixture.h"

namespace {

struct KeyCase {
  const char* typed;
  int expectedCity;  // city number on the side below, 0 for no match
};

class MatchKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setSideCities(
        sideWto,
        {{"Moscow"}, {"Frankfurt/Oder"}, {"Ufa"}, {"Kiev"}, {"Frankenberg"}, {"Leningrad"}});
  }
};

TEST_F(MatchKeyTest, FindsTheFirstCityWhoseFiveLetterKeyEqualsTheAnswers) {
  const KeyCase cases[] = {
      {"Lenin", 6},         // first five letters
      {"LENINGRAD", 6},     // any case
      {"lEnInxyz, 12", 6},  // followed by anything at all
      {"Leni", 0},          // four letters of a longer name: the key ends in a blank
      {"Kiev", 4},          // a four-letter name by its four letters
      {"Ufa", 3},           // a three-letter name by its three letters
      {"ufa   ", 3},        // with trailing blanks
      {"Ufa x", 0},         // but not followed by more
      {" Moscow", 0},       // leading blanks are not removed
      {"Frankenberg", 2},   // a shared prefix always finds the lower number
      {"", 0},              // an empty answer names nothing
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(firstCityWithKey(sideWto, matchKey(c.typed)), c.expectedCity)
        << '"' << c.typed << '"';
  }
}

TEST_F(MatchKeyTest, KeysAreFiveCharactersPaddedWithBlanks) {
  EXPECT_EQ(matchKey("Ufa"), "ufa  ");
  EXPECT_EQ(matchKey("  Ro"), "  ro ");
  EXPECT_EQ(matchKey("ZZ[@z"), "zz[@z");  // only A to Z are changed
}

TEST_F(MatchKeyTest, NamesAreShownTrimmedAndStoredPadded) {
  EXPECT_EQ(trimmedName(cities(sideWto, 3).name), "Ufa");
  EXPECT_EQ(nameText(cities(sideWto, 3).name), "Ufa            ");
  EXPECT_EQ(nameText(paddedName("SSBN Lafayette")), "SSBN Lafayette ");
}

TEST_F(MatchKeyTest, LaunchCitiesCountOnlyUnhitCitiesThatCanBeNamed) {
  EXPECT_EQ(choosableLaunchCities(sideWto), 5);  // Frankenberg shares Frankfurt's key
  cities(sideWto, 4).status = 1;
  EXPECT_EQ(choosableLaunchCities(sideWto), 4);
  cities(sideWto, 2).status = 1;  // a hit Frankfurt also hides Frankenberg
  EXPECT_EQ(choosableLaunchCities(sideWto), 3);
  setSideCities(sideWto, {});
  EXPECT_EQ(choosableLaunchCities(sideWto), 0);
}

}  // namespace

namespace {

TEST(TargetSearch, AKeyOfANatoAndAWtoCityFindsTheNatoCity) {
  setSideCities(sideNato, {{"Bonn"}, {"Berlin West"}});
  setSideCities(sideWto, {{"Berlin Ost"}, {"Prague"}});
  setSideCities(sideNeutral, {{"Bern"}, {"Praha"}});
  CityRef berlin = firstCityOnAnySide(matchKey("BERLIN"));
  EXPECT_EQ(berlin.side, sideNato);
  EXPECT_EQ(berlin.number, 2);
  CityRef praha = firstCityOnAnySide(matchKey("Praha"));
  EXPECT_EQ(praha.side, sideNeutral);
  EXPECT_EQ(praha.number, 2);
  EXPECT_EQ(firstCityOnAnySide(matchKey("Paris")).number, 0);

  // NATO can aim at Prague, Bern and Praha but never at Berlin Ost; the WTO at all four.
  EXPECT_EQ(aimableTargets(1), 3);
  EXPECT_EQ(aimableTargets(2), 4);
  setSideCities(sideWto, {{"Berlin Ost"}});
  setSideCities(sideNeutral, {});
  EXPECT_EQ(aimableTargets(1), 0);
}

}  // namespace
