#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>

#include "display/file_replace.h"
#include "display/runtime_error.h"
#include "display/services.h"
#include "tests/display/fake_host.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh directory of its own.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    dir = fs::temp_directory_path() / ("skarnfeld-files-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    closeFiles();
    fs::current_path(previous);
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
  static void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  static int errorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const RuntimeError& error) {
      return error.number;
    }
    return 0;
  }
  FakeHost fake;
  fs::path previous, dir;
};

TEST_F(Files, MissingFilesAreCreatedEmptyByBothKinds) {
  openFile("A.DAT", 1, FileKind::record, 22);
  openFile("B.SGF", 2, FileKind::byte);
  EXPECT_EQ(fileLength(1), 0);
  EXPECT_EQ(fileLength(2), 0);
  uint8_t byte = 9;
  readRecord(2, std::span(&byte, 1));
  EXPECT_EQ(byte, 0) << "past the end reads as zero";
  closeFiles();
  EXPECT_TRUE(fs::exists("A.DAT"));
  EXPECT_TRUE(fs::exists("B.SGF"));
}

TEST_F(Files, RecordsPastTheEndReadAsZeros) {
  writeBytes("TOP10.DAT", std::vector<uint8_t>(220, 0x41));
  openFile("TOP10.DAT", 1, FileKind::record, 22);
  std::vector<uint8_t> record(22, 7);
  readRecord(1, 10, record);
  EXPECT_EQ(record[21], 0x41);
  readRecord(1, record);  // the record after 10
  EXPECT_EQ(record, std::vector<uint8_t>(22, 0));
  writeBytes("SHORT.DAT", std::vector<uint8_t>(30, 0x42));
  openFile("SHORT.DAT", 2, FileKind::record, 22);
  readRecord(2, 2, record);
  EXPECT_EQ(record[7], 0x42);
  EXPECT_EQ(record[8], 0) << "a partial record is completed with zeros";
}

TEST_F(Files, WritingAndReadingRecordsInOrder) {
  openFile("N.DAT", 1, FileKind::record, 3);
  writeRecord(1, std::vector<uint8_t>{1, 2, 3});
  writeRecord(1, std::vector<uint8_t>{4, 5, 6});
  writeRecord(1, 5, std::vector<uint8_t>{7, 8, 9});
  EXPECT_EQ(fileLength(1), 15);
  closeFiles(1);
  openFile("N.DAT", 1, FileKind::record, 3);
  std::vector<uint8_t> record(3);
  readRecord(1, record);
  readRecord(1, record);
  EXPECT_EQ(record, (std::vector<uint8_t>{4, 5, 6}));
  readRecord(1, 3, record);
  EXPECT_EQ(record, (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(errorOf([&] { readRecord(1, 0, record); }), errIllegalFunctionCall);
}

TEST_F(Files, ReadOnlyFilesOpenForReading) {
  writeBytes("CITY.CTY", std::vector<uint8_t>(28, 0x43));
  fs::permissions("CITY.CTY", fs::perms::owner_read);
  fake.refuseWritesTo = "CITY.CTY";  // root would be allowed to write all the same
  openFile("CITY.CTY", 1, FileKind::record, 28);
  EXPECT_EQ(fileLength(1), 28);
  EXPECT_EQ(errorOf([] { writeRecord(1, std::vector<uint8_t>(28)); }), errPermissionDenied);
}

TEST_F(Files, ErrorsNameTheirCause) {
  openFile("X.DAT", 1, FileKind::record, 1);
  EXPECT_EQ(errorOf([] { openFile("Y.DAT", 1, FileKind::record, 1); }), errFileAlreadyOpen);
  EXPECT_EQ(errorOf([] { openFile("../Y.DAT", 2, FileKind::record, 1); }), errBadFileName);
  EXPECT_EQ(errorOf([] { openFile("Z.DAT", 2, FileKind::record, 0); }), errBadRecordLength);
  EXPECT_EQ(errorOf([] { fileLength(9); }), errBadFileMode);
  EXPECT_EQ(errorOf([] { deleteFile("NONE.*"); }), errFileNotFound);
  fs::create_directory("SUB");
  EXPECT_EQ(errorOf([] { openFile("SUB", 3, FileKind::byte); }), errPathFileAccessError);
  if (geteuid() != 0) {
    fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(errorOf([] { openFile("NEW.DAT", 4, FileKind::record, 1); }), errPermissionDenied);
  }
}

TEST_F(Files, DeleteRemovesEveryMatchingFile) {
  for (const char* name : {"A1.TMP", "A2.TMP", "B.DAT"}) writeBytes(name, {1});
  deleteFile("A?.TMP");
  EXPECT_FALSE(fs::exists("A1.TMP"));
  EXPECT_FALSE(fs::exists("A2.TMP"));
  EXPECT_TRUE(fs::exists("B.DAT"));
}

TEST_F(Files, AFullDiskIsReportedAsDiskFull) {
  // A child process with a file-size limit of 100 bytes stands for a full disk.
  pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    openFile("BIG.DAT", 1, FileKind::record, 64);
    writeRecord(1, std::vector<uint8_t>(64, 1));
    int number = errorOf([] { writeRecord(1, std::vector<uint8_t>(64, 2)); });
    _exit(number);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), errDiskFull);
}

// A host that keeps files elsewhere (the browser's storage) stores them when they are complete.
TEST_F(Files, TheHostHearsOfFilesWrittenInFull) {
  writeBytes("READ.DAT", {1, 2});
  std::array<uint8_t, 2> record{};
  openFile("READ.DAT", 1, FileKind::record, 2);
  readRecord(1, 1, record);
  openFile("WRITE.DAT", 2, FileKind::record, 2);
  writeRecord(2, 1, record);
  EXPECT_TRUE(fake.written.empty()) << "an open file is not complete";
  closeFiles(1);
  closeFiles(2);
  replaceFile("TOP10.DAT", record);
  EXPECT_EQ(fake.written, (std::vector<std::string>{"WRITE.DAT", "TOP10.DAT"}));
}

TEST_F(Files, PrinterLinesGoToTheHost) {
  printerLine("     NATO Cities");
  printerLine("& #########,", {"Paris          ", 2100000});
  ASSERT_EQ(fake.printed.size(), 2u);
  EXPECT_EQ(fake.printed[1], "Paris            2,100,000");
}

}  // namespace
