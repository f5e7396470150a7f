/*
 * Reads and writes TOP10.DAT through readTopTen and writeTopTen inside headless runs, each test in
 * its own game folder. The reading tests cover a missing file, files of the wrong length or
 * content, and a device error that passes after one retry. The writing tests check that the result
 * is exactly 220 bytes and that no replacement file is left beside it. Expected bytes come from
 * topTenRecord, so they do not depend on the game's own encoder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/errors.h"
#include "pc/file_replace.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "scoring/top_ten.h"
#include "shell/error_box.h"
#include "tests/scoring/top_ten_bytes.h"
#include "tests/support/game_folder.h"
#include "tests/wars/checkpoint_host.h"

namespace {

// Keeps all 20 bytes, padding included, so callers have to compare with the padded name.
std::string nameOf(const TopTenEntry& e) {
  return std::string(e.name.begin(), e.name.end());
}

// An exit code other than 0 fails the calling test, though the table is still returned, with empty
// places if the read never finished.
TopTen readInHeadlessRun() {
  HeadlessHost host;
  TopTen table;
  EXPECT_EQ(runHeadless(host, [&] { table = readTopTen(); }), 0);
  return table;
}

TEST(TopTenFile, MissingFileIsCreatedEmptyAndReadsAsEmptyPlaces) {
  GameFolder folder{GameFolder::empty};
  TopTen table = readInHeadlessRun();
  EXPECT_TRUE(std::filesystem::exists("TOP10.DAT"));
  EXPECT_EQ(std::filesystem::file_size("TOP10.DAT"), 0u);
  for (int i = 1; i <= topTenPlaces; ++i) {
    // A place that was never filled holds zero bytes, unlike a short name, which is padded with
    // blanks.
    EXPECT_EQ(nameOf(table.place(i)), std::string(20, '\0'));
    EXPECT_EQ(table.place(i).score, 0);
  }
}

TEST(TopTenFile, ForeignFilesReadAsWhatTheirRecordsSay) {
  GameFolder folder{GameFolder::empty};
  // The fixed seed makes the noise the same on every run.
  std::mt19937 random(7);
  std::vector<uint8_t> noise(1 << 20);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int wholeRecords;  // records present in full
  };
  // 22 + 3 = 25 bytes, so place 2 starts with BOB and the other 19 of its bytes must read as zero.
  std::vector<uint8_t> shortFile = topTenRecord("ANNA", 9000);
  shortFile.insert(shortFile.end(), {'B', 'O', 'B'});  // a fragment of a second record
  std::vector<Case> cases = {
      {"a short file", shortFile, 1},
      {"a megabyte of random bytes", noise, 10},
      {"five random bytes", std::vector<uint8_t>(noise.begin(), noise.begin() + 5), 0},
  };
  for (const Case& c : cases) {
    folder.writeFile("TOP10.DAT", c.bytes);
    TopTen table = readInHeadlessRun();
    for (int i = 1; i <= topTenPlaces; ++i) {
      std::array<uint8_t, topTenRecordBytes> expected{};
      size_t offset = static_cast<size_t>(i - 1) * topTenRecordBytes;
      // Bytes past the end of the file stay zero. In the 25-byte file place 2 starts at offset 22
      // and takes three bytes; place 3 starts at 44 and takes none. Of the megabyte only the first
      // 220 bytes count.
      for (size_t k = 0; k < expected.size() && offset + k < c.bytes.size(); ++k)
        expected[k] = c.bytes[offset + k];
      std::array<uint8_t, topTenRecordBytes> actual{};
      encodeTopTenEntry(table.place(i), actual);
      EXPECT_EQ(actual, expected) << c.what << ", place " << i;
    }
    EXPECT_EQ(folder.readFile("TOP10.DAT"), c.bytes) << c.what << ": reading changes nothing";
  }
}

TEST(TopTenFile, AReadFailingOnceIsRetriedWithTheFileStillOpen) {
  GameFolder folder{GameFolder::empty};
  std::vector<uint8_t> bytes = topTenRecord("ANNA", 9000);
  std::vector<uint8_t> second = topTenRecord("BOB", 7000);
  bytes.insert(bytes.end(), second.begin(), second.end());
  folder.writeFile("TOP10.DAT", bytes);
  HeadlessHost host;
  // The last argument limits the failure to one read, so the retry succeeds. The key that answers
  // the error box is queued before the run starts.
  host.failFileOperation("read", "TOP10.DAT", pc::errDeviceIoError, 1);
  host.queueKeys(" ");
  TopTen table;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          installErrorBox();
                          pc::setScreenMode(8);
                          table = readTopTen();
                        }),
            0);
  // Two different records and an empty third place show that the retry neither skips a record nor
  // reads one twice.
  EXPECT_EQ(nameOf(table.place(1)), "ANNA" + std::string(16, ' '));
  EXPECT_EQ(table.place(2).score, 7000);
  EXPECT_EQ(table.place(3).score, 0);
}

TEST(TopTenFile, WritingLeavesExactlyTenRecords) {
  GameFolder folder{GameFolder::empty};
  // If the new table were only written over the start of these 600 bytes, some of the old x bytes
  // would remain after byte 220.
  std::vector<uint8_t> old(600, 'x');  // longer than ten records
  folder.writeFile("TOP10.DAT", old);
  TopTen table;
  enterTopTen(table, 1, "ANNA", 9000);
  // A negative score is stored in two's complement, low byte first: -3 becomes fd ff.
  enterTopTen(table, 2, "BOB", -3);
  HeadlessHost host;
  EXPECT_EQ(runHeadless(host, [&] { writeTopTen(table); }), 0);
  std::vector<uint8_t> expected = topTenRecord("ANNA", 9000);
  std::vector<uint8_t> second = topTenRecord("BOB", -3);
  expected.insert(expected.end(), second.begin(), second.end());
  expected.resize(220, 0);
  EXPECT_EQ(folder.readFile("TOP10.DAT"), expected);
  EXPECT_FALSE(std::filesystem::exists(pc::replacementName("TOP10.DAT")));
}

// A player who made TOP10.DAT read-only keeps it: the new table is refused with
// "Permission denied" in the box, the old one stays whole, and once the player makes the
// file writable again at the box, the retry writes the new table.
TEST(TopTenFile, AReadOnlyTableIsKeptUntilThePlayerAllowsTheWrite) {
  namespace fs = std::filesystem;
  GameFolder folder{GameFolder::empty};
  const std::vector<uint8_t> old = topTenRecord("ANNA", 9000);
  folder.writeFile("TOP10.DAT", old);
  // All three write bits are taken away, and the same set is given back at the end.
  const fs::perms writable =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  fs::permissions("TOP10.DAT", writable, fs::perm_options::remove);
  TopTen table;
  enterTopTen(table, 1, "BOB", 7000);
  // Set only when the box opens, so it also fails the test if the write never met an error.
  bool oldTableWhole = false;
  CheckpointHost host;
  host.at("Press any key when corrected", [&] {
    oldTableWhole =
        folder.readFile("TOP10.DAT") == old && !fs::exists(pc::replacementName("TOP10.DAT"));
    fs::permissions("TOP10.DAT", fs::perms::owner_write, fs::perm_options::add);
  });
  host.setScript("key enter\n");
  // This text is global and could still hold the message of an earlier test.
  lastErrorText.clear();
  int exitCode = runHeadless(host, [&] {
    installErrorBox();
    pc::setScreenMode(8);
    writeTopTen(table);
  });
  // Repeated outside the box, so the file becomes writable even if the box never opened.
  fs::permissions("TOP10.DAT", writable, fs::perm_options::add);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(lastErrorText, "Permission denied");
  EXPECT_TRUE(oldTableWhole);
  EXPECT_EQ(host.unreached(), "") << "the box opened";
  std::vector<uint8_t> expected = topTenRecord("BOB", 7000);
  expected.resize(220, 0);
  EXPECT_EQ(folder.readFile("TOP10.DAT"), expected);
}

}  // namespace
