/*
 * Loads the city files and the world picture, then checks them against each other and against real
 * geography. world() decodes everything on its first call and later calls get the same object,
 * which mapPixel and findCity read. City and submarine positions are in map coordinates, so
 * mapPixel shifts them down past the text band before looking at the picture. The last test takes
 * its submarines from the plan tables, which it resets before and after use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cities/city_table.h"
#include "planning/match_key.h"
#include "planning/plan_tables.h"
#include "routines/sgf_decode.h"

// The committed data files: the three city files and the world map must agree.
namespace {

// The map fills the picture from row 160 to the bottom: 160 + 190 = 350 rows.
constexpr int mapTop = 160, mapWidth = 640, mapHeight = 190;
constexpr int seaColour = 1, landColour = 2;
const char* const cityFiles[] = {"NATO.CTY", "WTO.CTY", "CITY.CTY"};

// A file that cannot be opened is recorded as a failure but does not stop the test; the caller
// then gets an empty vector.
std::vector<uint8_t> readDataFile(const std::string& name) {
  std::ifstream in(std::string(SKARNFELD_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct World {
  std::vector<City> sides[3];
  SgfPicture picture;
};

// The static is filled once per process, so a failed check while loading is reported in whichever
// test calls world() first.
const World& world() {
  static const World loaded = [] {
    World w;
    for (int side = 0; side < 3; ++side) {
      std::vector<uint8_t> bytes = readDataFile(cityFiles[side]);
      EXPECT_EQ(bytes.size() % cityRecordBytes, 0u) << cityFiles[side];
      // The condition stops before an incomplete last record, so the fixed-size span does not
      // reach past the bytes read.
      for (size_t at = 0; at + cityRecordBytes <= bytes.size(); at += cityRecordBytes) {
        w.sides[side].push_back(decodeCity(
            std::span<const uint8_t, cityRecordBytes>(bytes.data() + at, cityRecordBytes)));
      }
    }
    std::vector<uint8_t> sgf = readDataFile("WORLD.SGF");
    w.picture = decodeSgf(sgf);
    return w;
  }();
  return loaded;
}

// Takes map coordinates and does no range check, so callers must keep x and y on the map. Map
// point (0, 0) is pixel 160 * 640 = 102400 of the picture.
int mapPixel(int x, int y) {
  const SgfPicture& picture = world().picture;
  return picture.pixels[static_cast<size_t>(y + mapTop) * picture.width + x];
}

// Gives the side as 1 to 3, although the array counts from 0, and leaves it untouched when no city
// matches. The pointer stays valid because the world is never reloaded.
const City* findCity(const std::string& name, int* side) {
  for (int s = 0; s < 3; ++s) {
    for (const City& city : world().sides[s]) {
      if (trimmedName(city.name) == name) {
        *side = s + 1;
        return &city;
      }
    }
  }
  return nullptr;
}

TEST(WorldPicture, IsAMode9PictureWhoseEveryRowIsComplete) {
  const SgfPicture& picture = world().picture;
  ASSERT_EQ(picture.mode, 9);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 350);
  EXPECT_TRUE(picture.complete);
  EXPECT_EQ(picture.flags, 0) << "the strike runs no closing effects";
}

TEST(WorldPicture, HasABlackTextBandAboveAMapOfLandAndSea) {
  const SgfPicture& picture = world().picture;
  // The size must hold before the loops index the pixels, hence an assertion that ends the test.
  ASSERT_EQ(picture.pixels.size(), 640u * 350u);
  for (int y = 0; y < mapTop; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(picture.pixels[y * 640 + x], 0) << x << "," << y;
  int land = 0;
  for (int y = 0; y < mapHeight; ++y) {
    for (int x = 0; x < mapWidth; ++x) {
      int colour = mapPixel(x, y);
      ASSERT_TRUE(colour == seaColour || colour == landColour) << x << "," << y;
      land += colour == landColour;
    }
  }
  // About three tenths of the map between 70 degrees north and 53 south is land.
  EXPECT_GT(land, mapWidth * mapHeight / 5);
  // Of 640 * 190 = 121600 map pixels, more than 24320 and fewer than 60800 must be land.
  EXPECT_LT(land, mapWidth * mapHeight / 2);
}

TEST(WorldCities, CountsFitThePlanningScreens) {
  EXPECT_GE(world().sides[0].size(), 20u);
  EXPECT_LE(world().sides[0].size(), 54u);
  EXPECT_GE(world().sides[1].size(), 20u);
  EXPECT_LE(world().sides[1].size(), 54u);
  EXPECT_GE(world().sides[2].size(), 1u);
  EXPECT_LE(world().sides[2].size(), 36u);
}

TEST(WorldCities, NamesArePlainAsciiAndEveryCityHasItsOwnMatchKey) {
  // One set serves the three sides, so a key used by a NATO city may not come back among the WTO
  // or neutral ones.
  std::set<std::string> keys;
  for (const auto& side : world().sides) {
    for (const City& city : side) {
      std::string name(city.name.data(), city.name.size());
      for (char c : name) ASSERT_TRUE(c >= 32 && c <= 126) << name;
      std::string trimmed = trimmedName(city.name);
      ASSERT_FALSE(trimmed.empty());
      EXPECT_NE(trimmed[0], ' ') << name;
      std::string key = matchKey(name);
      EXPECT_TRUE(keys.insert(key).second)
          << "a second city with the key \"" << key << "\": " << name;
    }
  }
}

TEST(WorldCities, EveryCityIsUntouchedAndLiesOnALandPixelOfItsOwn) {
  std::set<std::pair<int, int>> pixels;
  for (const auto& side : world().sides) {
    for (const City& city : side) {
      std::string name = trimmedName(city.name);
      // The range is asserted first because mapPixel would otherwise index outside the map.
      ASSERT_TRUE(city.x >= 0 && city.x < mapWidth && city.y >= 0 && city.y < mapHeight) << name;
      EXPECT_EQ(mapPixel(city.x, city.y), landColour) << name << " lies at sea";
      EXPECT_TRUE(pixels.insert({city.x, city.y}).second) << name << " shares its pixel";
      EXPECT_GT(city.population, 0) << name;
      EXPECT_EQ(city.status, 0) << name;
    }
  }
}

TEST(WorldCities, PositionsFollowTheMapProjection) {
  // x = 0 at 155 degrees east, 640 pixels for 360 degrees; y = 0 at 70 degrees north,
  // 1.54 pixels a degree. A coastal city may stand up to 2 pixels inland.
  struct Place {
    const char* name;
    int side;
    double longitude, latitude;
  };
  const Place places[] = {
      {"London", 1, -0.13, 51.51},         {"New York", 1, -74.01, 40.71},
      {"Anchorage", 1, -149.90, 61.22},    {"Bonn", 1, 7.10, 50.73},
      {"Moscow", 2, 37.62, 55.75},         {"Berlin", 2, 13.41, 52.52},
      {"Petropavlovsk", 2, 158.65, 53.04},  // just east of the map's seam
      {"Tashkent", 2, 69.24, 41.30},       {"Sydney", 3, 151.21, -33.87},
      {"Buenos Aires", 3, -58.38, -34.60}, {"Vienna", 3, 16.37, 48.21},
  };
  for (const Place& place : places) {
    int side = 0;
    const City* city = findCity(place.name, &side);
    ASSERT_NE(city, nullptr) << place.name;
    EXPECT_EQ(side, place.side) << place.name;
    // Adding 720 keeps the argument of fmod positive. New York gives -74.01 - 155 + 720 = 490.99,
    // so 130.99 degrees east of the left edge, x = 232; its latitude gives y = 45.
    double east = std::fmod(place.longitude - 155 + 720, 360);
    int x = static_cast<int>(std::floor(east * 640 / 360));
    int y = static_cast<int>(std::floor((70 - place.latitude) * 1.54));
    int dx = std::abs(city->x - x);
    // The map joins at its left and right edges, so the shorter way round counts: x = 639 and x =
    // 1 are 2 pixels apart, not 638.
    double distance = std::hypot(std::min(dx, mapWidth - dx), city->y - y);
    EXPECT_LE(distance, 2.0) << place.name << " at " << city->x << "," << city->y << ", projected "
                             << x << "," << y;
  }
}

TEST(WorldMap, EverySubmarineIsAtSeaAtLeastFourPixelsFromLand) {
  createPlanTables();
  resetPlanTables();
  for (int row = 1; row <= 10; ++row) {
    // nextSubmarine takes no row number, so which submarine comes depends on state shared with
    // other code; the resets around the loop keep that state from leaking in or out.
    SubmarineRow sub = nextSubmarine();
    // Larger than any distance on the map, so the first land pixel replaces it. The search then
    // goes through the whole map and measures across the seam as well.
    double nearest = 1e9;
    for (int y = 0; y < mapHeight; ++y) {
      for (int x = 0; x < mapWidth; ++x) {
        if (mapPixel(x, y) != landColour) continue;
        int dx = std::abs(x - sub.x);
        nearest = std::min(nearest, std::hypot(std::min(dx, mapWidth - dx), y - sub.y));
      }
    }
    EXPECT_GE(nearest, 4.0) << sub.name << " at " << sub.x << "," << sub.y;
  }
  resetPlanTables();
}

}  // namespace
