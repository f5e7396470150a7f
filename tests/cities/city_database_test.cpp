/*
 * Checks how loadCityDatabase fills the city table from three binary files, using real files and a
 * fake host. The fixture gives each test an empty directory, a new table and the error box. Tests
 * write records made by numberedCity and compare the loaded table with the same records, so a city
 * that lands under the wrong side or number is noticed.
 */
#include "cities/city_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cities/city_table.h"
#include "host/common/screen_text.h"
#include "pc/errors.h"
#include "pc/files.h"
#include "pc/screen.h"
#include "pc/text.h"
#include "shell/error_box.h"
#include "tests/support/fake_host.h"

namespace fs = std::filesystem;

namespace {

// Puts side and number into several fields so that records differ: side 2, number 3 gives the name
// S2C3, x 3, y 2 and population 3002. The name is padded with spaces, and survivors equal the
// population as in a city not yet hit.
City numberedCity(int side, int number) {
  City city;
  city.name.fill(' ');
  std::string name = "S" + std::to_string(side) + "C" + std::to_string(number);
  std::memcpy(city.name.data(), name.data(), name.size());
  city.x = static_cast<int16_t>(number);
  city.y = static_cast<int16_t>(side);
  city.population = 1000 * number + side;
  city.survivors = city.population;
  return city;
}

std::vector<uint8_t> cityFileBytes(int side, int records) {
  std::vector<uint8_t> bytes(static_cast<size_t>(records) * cityRecordBytes);
  for (int k = 0; k < records; ++k) {
    encodeCity(numberedCity(side, k + 1), std::span<uint8_t, cityRecordBytes>(
                                              bytes.data() + k * cityRecordBytes, cityRecordBytes));
  }
  return bytes;
}

// Indexed by side - 1.
const char* const fileNames[] = {"NATO.CTY", "WTO.CTY", "CITY.CTY"};

// A disk that fails once, when the given file is read for the given time.
struct FlakyDisk : FakeHost {
  std::string failingFile;
  int failingRead = 0, reads = 0;
  int fileFault(const std::string& operation, const std::string& name) override {
    // The count moves only on reads of failingFile and equals failingRead once, so a retry of the
    // same read succeeds. It is at least 1 when compared, so a failingRead of 0 causes no fault.
    if (operation == "read" && name == failingFile && ++reads == failingRead)
      return pc::errDiskNotReady;
    return FakeHost::fileFault(operation, name);
  }
};

// Each test loads the database in a fresh directory of its own.
class CityDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    // The process id and test name keep tests that run at the same time out of each other's
    // directories.
    dir = fs::temp_directory_path() /
          ("skarnfeld-cities-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    pc::setScreenMode(9);  // start-up loads the cities over the welcome picture
    createCityTable();
    installErrorBox();  // as start-up does first
  }
  void TearDown() override {
    pc::installErrorHandler(nullptr);
    pc::closeFiles();
    // The working directory is restored before the test's own directory is deleted from under it.
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  static void writeFile(int side, const std::vector<uint8_t>& bytes) {
    std::ofstream(fileNames[side - 1], std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  static void expectCity(int side, int number, const City& expected) {
    const City& city = cities(side, number);
    EXPECT_EQ(city.name, expected.name) << side << "/" << number;
    EXPECT_EQ(city.x, expected.x) << side << "/" << number;
    EXPECT_EQ(city.y, expected.y) << side << "/" << number;
    EXPECT_EQ(city.population, expected.population) << side << "/" << number;
    EXPECT_EQ(city.survivors, expected.survivors) << side << "/" << number;
    EXPECT_EQ(city.status, expected.status) << side << "/" << number;
  }
  FlakyDisk fake;
  fs::path previous, dir;
};

TEST_F(CityDatabase, LoadsEachSideFromItsFileInFileOrder) {
  // The files get 3, 4 and 5 records, so a file loaded for the wrong side also shows in the
  // counts.
  for (int side = 1; side <= 3; ++side) writeFile(side, cityFileBytes(side, 2 + side));
  loadCityDatabase();
  for (int side = 1; side <= 3; ++side) {
    ASSERT_EQ(cityCount(side), 2 + side);
    for (int number = 1; number <= 2 + side; ++number)
      expectCity(side, number, numberedCity(side, number));
    expectCity(side, 3 + side, City{});  // entries past the count stay zero
  }
  EXPECT_TRUE(fs::exists("NATO.CTY")) << "the files are left as they were";
}

TEST_F(CityDatabase, RecordCountIsTheLengthOver28RoundedHalvesToEven) {
  struct Case {
    int bytes;
    int cities;
  };
  // 14 bytes are half a record and round to 0, 98 bytes are 3.5 and round to 4, 126 bytes are 4.5
  // and also round to 4. 2815 bytes would round to 101 but are held at 100.
  const Case cases[] = {
      {0, 0},           {13, 0},          {14, 0},          {15, 1},
      {28 * 3 + 13, 3}, {28 * 3 + 14, 4}, {28 * 3 + 15, 4}, {28 * 4 + 14, 4},
      {2800, 100},      {2800 + 14, 100}, {2800 + 15, 100},
  };
  for (const Case& c : cases) {
    // A new table for each case, so that no count is left over from the one before.
    createCityTable();
    // 101 records are 2828 bytes, more than the longest case, so the resize below only cuts and
    // does not pad with zeros.
    std::vector<uint8_t> bytes = cityFileBytes(1, 101);
    bytes.resize(c.bytes);
    writeFile(1, bytes);
    loadCityDatabase();
    EXPECT_EQ(cityCount(1), c.cities) << c.bytes << " bytes";
  }
}

TEST_F(CityDatabase, MissingFilesAreCreatedEmptyAndGiveNoCities) {
  writeFile(2, cityFileBytes(2, 1));
  loadCityDatabase();
  EXPECT_EQ(cityCount(1), 0);
  EXPECT_EQ(cityCount(2), 1);
  EXPECT_EQ(cityCount(3), 0);
  EXPECT_TRUE(fs::exists("NATO.CTY"));
  EXPECT_EQ(fs::file_size("NATO.CTY"), 0u);
  EXPECT_EQ(fs::file_size("CITY.CTY"), 0u);
}

TEST_F(CityDatabase, ALongerFileLoadsItsFirstHundredCitiesOnly) {
  writeFile(1, cityFileBytes(1, 150));
  writeFile(2, cityFileBytes(2, 2));
  loadCityDatabase();
  EXPECT_EQ(cityCount(1), 100);
  expectCity(1, 100, numberedCity(1, 100));
  // The records after the hundredth must not spill into the next side.
  EXPECT_EQ(cityCount(2), 2);
  expectCity(2, 1, numberedCity(2, 1));
  expectCity(2, 2, numberedCity(2, 2));
  expectCity(2, 3, City{});
}

TEST_F(CityDatabase, ATrailingFragmentThatCountsReadsItsMissingBytesAsZeros) {
  std::vector<uint8_t> bytes = cityFileBytes(3, 3);
  City third = numberedCity(3, 3);
  // Four different bytes, so the expected value shows which of them was kept.
  third.population = 0x01020304;
  encodeCity(third, std::span<uint8_t, cityRecordBytes>(bytes.data() + 2 * cityRecordBytes,
                                                        cityRecordBytes));
  // 76 bytes are about 2.7 records, which rounds to 3, so the cut record is still loaded.
  bytes.resize(2 * cityRecordBytes + 20);  // name, x, y and the low byte of population
  writeFile(3, bytes);
  loadCityDatabase();
  ASSERT_EQ(cityCount(3), 3);
  City expected = third;
  expected.population = 0x04;
  expected.survivors = 0;
  expected.status = 0;
  expectCity(3, 3, expected);
}

TEST_F(CityDatabase, ADiskErrorWhileReadingShowsTheBoxAndRetriesThatRecord) {
  for (int side = 1; side <= 3; ++side) writeFile(side, cityFileBytes(side, 5));
  fake.failingFile = "WTO.CTY";
  // A failure in the middle of the second file shows that records already read are kept and the
  // later ones still follow.
  fake.failingRead = 3;
  fake.keyAt(0, " ");  // the key that closes the error box
  // Reset so that the check after the load can only see an error from this load.
  lastErrorCode = 0;
  loadCityDatabase();
  EXPECT_EQ(lastErrorCode, pc::errDiskNotReady);
  for (int side = 1; side <= 3; ++side) {
    ASSERT_EQ(cityCount(side), 5);
    for (int number = 1; number <= 5; ++number)
      expectCity(side, number, numberedCity(side, number));
  }
}

TEST_F(CityDatabase, AFileWhoseWriteAccessIsRefusedLoadsNormally) {
  for (int side = 1; side <= 3; ++side) writeFile(side, cityFileBytes(side, 4));
  // Loading must work without write access to a file that already exists.
  fake.refuseWritesTo = "WTO.CTY";
  loadCityDatabase();
  ASSERT_EQ(cityCount(2), 4);
  expectCity(2, 4, numberedCity(2, 4));
}

TEST_F(CityDatabase, ShowsTheLoadingTextAloneOnACentredRow12) {
  // Text from before the load, which has to be gone afterwards.
  pc::locate(1, 1);
  pc::printText("Welcome", true);
  loadCityDatabase();
  // Eleven line ends stand for eleven empty rows; the 29 characters of text on an 80-column row
  // then start after 25 spaces.
  std::string expected(11, '\n');
  expected += std::string(25, ' ') + "Loading Database. Please Wait";
  // One character more than the text is compared, so anything following it on row 12 would fail
  // the test.
  EXPECT_EQ(visibleScreenText().substr(0, expected.size() + 1), expected + "\n");
}

TEST_F(CityDatabase, LeavesNoFileOpen) {
  // The directory holds no city files here, so this also covers the files that the load creates
  // itself.
  loadCityDatabase();
  // File number 1 is free again: opening it under that number does not fail.
  EXPECT_NO_THROW(pc::openFile("OTHER.DAT", 1, pc::FileKind::byte));
}

}  // namespace
