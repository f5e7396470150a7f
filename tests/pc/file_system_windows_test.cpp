// The file services on Windows's own calls: the Top 10 replaced in one rename or not at
// all, DOS's names, the same error numbers as on POSIX, and bytes kept as they are.
#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "pc/errors.h"
#include "pc/file_replace.h"
#include "pc/files.h"
#include "tests/support/fake_host.h"

namespace fs = std::filesystem;

namespace {

class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    dir = fs::temp_directory_path() /
          ("skarnfeld-winfiles-" + std::to_string(GetCurrentProcessId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    pc::closeFiles();
    fs::current_path(previous);
    for (const auto& entry : fs::directory_iterator(dir))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(dir);
  }
  static void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<uint8_t> readBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static int errorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const pc::RuntimeError& error) {
      return error.number;
    }
    return 0;
  }
  static std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  FakeHost fake;
  fs::path previous, dir;
};

// Ten records of 22 bytes, each byte standing for itself: the line ends and the end-of-file
// mark that a file opened as text would change or stop at, and the CP437 letters of a name.
std::vector<uint8_t> tableOfEveryByte(uint8_t first) {
  std::vector<uint8_t> table(220);
  for (size_t k = 0; k < table.size(); ++k) table[k] = static_cast<uint8_t>(first + k * 7);
  const uint8_t awkward[] = {'\r', '\n', 0x1A, '\n', '\r', 0x00, 0x8E, 0x99, 0x9A, 0xFF};
  std::copy(std::begin(awkward), std::end(awkward), table.begin());
  return table;
}

TEST_F(WindowsFiles, TheTop10IsReplacedWholeWhetherOrNotItWasThere) {
  const std::vector<uint8_t> first = tableOfEveryByte(1), second = tableOfEveryByte(2);
  pc::replaceFile("TOP10.DAT", first);
  EXPECT_EQ(readBytes("TOP10.DAT"), first);
  pc::replaceFile("TOP10.DAT", second);
  EXPECT_EQ(readBytes("TOP10.DAT"), second);
  EXPECT_EQ(entries(), std::vector<std::string>{"TOP10.DAT"}) << "no replacement is left";
}

// Windows refuses to replace a read-only file or one another program holds open; the game
// says "Permission denied", as on POSIX for a file it may not replace, and the old table
// stays as it was. A folder in the file's place is "Path/File access error" on both.
TEST_F(WindowsFiles, ATop10ThatCannotBeReplacedStaysWhole) {
  const std::vector<uint8_t> old = tableOfEveryByte(3);
  struct Case {
    const char* name;
    std::function<void()> refuse;
    int error;
  } cases[] = {
      {"read-only", [] { SetFileAttributesW(L"TOP10.DAT", FILE_ATTRIBUTE_READONLY); },
       pc::errPermissionDenied},
      {"open in another program", nullptr, pc::errPermissionDenied},
      {"a folder",
       [] {
         fs::remove("TOP10.DAT");
         fs::create_directory("TOP10.DAT");
       },
       pc::errPathFileAccessError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFileAttributesW(L"TOP10.DAT", FILE_ATTRIBUTE_NORMAL);
    fs::remove_all("TOP10.DAT");
    writeBytes("TOP10.DAT", old);
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.refuse) {
      c.refuse();
    } else {
      holder = CreateFileW(L"TOP10.DAT", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    EXPECT_EQ(errorOf([] { pc::replaceFile("TOP10.DAT", tableOfEveryByte(4)); }), c.error);
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    if (fs::is_regular_file("TOP10.DAT")) {
      EXPECT_EQ(readBytes("TOP10.DAT"), old);
    }
    EXPECT_FALSE(fs::exists(pc::replacementName("TOP10.DAT"))) << "the replacement is removed";
  }
}

// A TOP10.DAT written on Linux reads the same here, and one written here has the same bytes.
TEST_F(WindowsFiles, RecordsKeepEveryByte) {
  const std::vector<uint8_t> table = tableOfEveryByte(5);
  writeBytes("TOP10.DAT", table);
  pc::openFile("TOP10.DAT", 1, pc::FileKind::record, 22);
  EXPECT_EQ(pc::fileLength(1), 220);
  std::vector<uint8_t> read;
  for (int record = 1; record <= 10; ++record) {
    std::array<uint8_t, 22> bytes{};
    pc::readRecord(1, record, bytes);
    read.insert(read.end(), bytes.begin(), bytes.end());
  }
  pc::closeFiles(1);
  EXPECT_EQ(read, table);

  pc::openFile("COPY.DAT", 2, pc::FileKind::record, 22);
  for (int record = 1; record <= 10; ++record)
    pc::writeRecord(2, record, std::span<const uint8_t>(table.data() + (record - 1) * 22, 22));
  pc::closeFiles(2);
  EXPECT_EQ(readBytes("COPY.DAT"), table);

  pc::openFile("TOP10.DAT", 3, pc::FileKind::byte);
  std::array<uint8_t, 1> byte{};
  for (int k : {1, 2, 3, 4}) {
    pc::readRecord(3, k, byte);
    EXPECT_EQ(byte[0], table[k - 1]) << "byte " << k;
  }
}

// Names as DOS had them: without regard to case, and never a device, a folder or a drive.
TEST_F(WindowsFiles, NamesAreDosNames) {
  writeBytes("TOP10.DAT", {7, 8});
  pc::openFile("top10.dat", 1, pc::FileKind::record, 2);
  EXPECT_EQ(pc::fileLength(1), 2) << "the same file, whatever the case";
  pc::closeFiles(1);

  for (const char* name : {"CON", "nul.txt", "Com1", "LPT9.DAT", "A:B.DAT", "SUB\\X.DAT", "X.DAT.",
                           "X.DAT ", "A*.DAT", "A?.DAT", "A<B"}) {
    EXPECT_EQ(errorOf([&] { pc::openFile(name, 2, pc::FileKind::record, 1); }), pc::errBadFileName)
        << name;
  }
  EXPECT_EQ(errorOf([] { pc::replaceFile("CON", std::vector<uint8_t>{1}); }), pc::errBadFileName)
      << "CON.new is the console too";

  for (const char* name : {"A1.TMP", "a2.tmp", ".A3.TMP", "B.DAT"}) writeBytes(name, {1});
  pc::deleteFile("A?.TMP");
  EXPECT_EQ(entries(), (std::vector<std::string>{".A3.TMP", "B.DAT", "TOP10.DAT"}));
  EXPECT_EQ(errorOf([] { pc::deleteFile("NONE.*"); }), pc::errFileNotFound);
}

// As on DOS, "*" and "*.*" leave out the names that start with a dot,
// which only a pattern starting with one finds.
TEST_F(WindowsFiles, APatternFindsNamesStartingWithADotOnlyWhenItStartsWithOne) {
  struct Case {
    const char* pattern;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"*", {".A.DAT", ".HIDDEN"}},
      {"*.*", {".A.DAT", ".HIDDEN"}},
      {"*.DAT", {".A.DAT", ".HIDDEN", "C.TXT"}},
      {".*", {"A.DAT", "C.TXT"}},
      {".A.*", {".HIDDEN", "A.DAT", "C.TXT"}},
  };
  for (const Case& c : cases) {
    for (const char* name : {".HIDDEN", ".A.DAT", "A.DAT", "C.TXT"}) writeBytes(name, {1});
    pc::deleteFile(c.pattern);
    EXPECT_EQ(entries(), c.left) << c.pattern;
    for (const std::string& name : entries()) fs::remove(name);
  }
}

// The error numbers of the POSIX files for the same faults.
TEST_F(WindowsFiles, ErrorsNameTheirCauseAsOnPosix) {
  fs::create_directory("SUB");
  EXPECT_EQ(errorOf([] { pc::openFile("SUB", 1, pc::FileKind::byte); }),
            pc::errPathFileAccessError);

  // A file another program holds open for reading only opens for reading.
  writeBytes("CITY.CTY", std::vector<uint8_t>(28, 0x43));
  HANDLE holder = CreateFileW(L"CITY.CTY", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  pc::openFile("CITY.CTY", 2, pc::FileKind::record, 28);
  EXPECT_EQ(pc::fileLength(2), 28);
  EXPECT_EQ(errorOf([] { pc::writeRecord(2, std::vector<uint8_t>(28)); }), pc::errPermissionDenied);
  pc::closeFiles(2);
  CloseHandle(holder);
}

}  // namespace
