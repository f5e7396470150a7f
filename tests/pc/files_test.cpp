#include "pc/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "pc/errors.h"
#include "pc/file_replace.h"
#include "pc/printer.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_host.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh directory of its own.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    dir = fs::temp_directory_path() /
          ("skarnfeld-files-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    pc::closeFiles();
    fs::current_path(previous);
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
  static void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  static int errorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const pc::RuntimeError& error) {
      return error.number;
    }
    return 0;
  }
  FakeHost fake;
  fs::path previous, dir;
};

TEST_F(Files, MissingFilesAreCreatedEmptyByBothKinds) {
  pc::openFile("A.DAT", 1, pc::FileKind::record, 22);
  pc::openFile("B.SGF", 2, pc::FileKind::byte);
  EXPECT_EQ(pc::fileLength(1), 0);
  EXPECT_EQ(pc::fileLength(2), 0);
  // Starts at 9 so that the zero expected below must have been stored by the read.
  uint8_t byte = 9;
  pc::readRecord(2, std::span(&byte, 1));
  EXPECT_EQ(byte, 0) << "past the end reads as zero";
  pc::closeFiles();
  EXPECT_TRUE(fs::exists("A.DAT"));
  EXPECT_TRUE(fs::exists("B.SGF"));
}

TEST_F(Files, RecordsPastTheEndReadAsZeros) {
  writeBytes("TOP10.DAT", std::vector<uint8_t>(220, 0x41));
  pc::openFile("TOP10.DAT", 1, pc::FileKind::record, 22);
  std::vector<uint8_t> record(22, 7);
  // Record 10 covers bytes 198 to 219, the last of the 220, so the next record lies wholly past
  // the end.
  pc::readRecord(1, 10, record);
  EXPECT_EQ(record[21], 0x41);
  pc::readRecord(1, record);  // the record after 10
  EXPECT_EQ(record, std::vector<uint8_t>(22, 0));
  writeBytes("SHORT.DAT", std::vector<uint8_t>(30, 0x42));
  pc::openFile("SHORT.DAT", 2, pc::FileKind::record, 22);
  pc::readRecord(2, 2, record);
  // Record 2 starts at byte 22 of 30, so 8 bytes exist, at indexes 0 to 7, and index 8 is the
  // first one filled in.
  EXPECT_EQ(record[7], 0x42);
  EXPECT_EQ(record[8], 0) << "a partial record is completed with zeros";
}

TEST_F(Files, WritingAndReadingRecordsInOrder) {
  pc::openFile("N.DAT", 1, pc::FileKind::record, 3);
  pc::writeRecord(1, std::vector<uint8_t>{1, 2, 3});
  pc::writeRecord(1, std::vector<uint8_t>{4, 5, 6});
  // Record 5 starts at byte 12 and ends the file at 15, leaving records 3 and 4 as a gap nobody
  // wrote.
  pc::writeRecord(1, 5, std::vector<uint8_t>{7, 8, 9});
  EXPECT_EQ(pc::fileLength(1), 15);
  pc::closeFiles(1);
  // Opening again starts the sequence over at record 1, so the second read below gives 4, 5, 6.
  pc::openFile("N.DAT", 1, pc::FileKind::record, 3);
  std::vector<uint8_t> record(3);
  pc::readRecord(1, record);
  pc::readRecord(1, record);
  EXPECT_EQ(record, (std::vector<uint8_t>{4, 5, 6}));
  pc::readRecord(1, 3, record);
  EXPECT_EQ(record, (std::vector<uint8_t>{0, 0, 0}));
  // Records count from 1, so 0 is refused.
  EXPECT_EQ(errorOf([&] { pc::readRecord(1, 0, record); }), pc::errIllegalFunctionCall);
}

TEST_F(Files, ReadOnlyFilesOpenForReading) {
  writeBytes("CITY.CTY", std::vector<uint8_t>(28, 0x43));
  fs::permissions("CITY.CTY", fs::perms::owner_read);
  fake.refuseWritesTo = "CITY.CTY";  // root would be allowed to write all the same
  // Opening falls back to reading without complaint, and the fault shows only at the first write.
  pc::openFile("CITY.CTY", 1, pc::FileKind::record, 28);
  EXPECT_EQ(pc::fileLength(1), 28);
  EXPECT_EQ(errorOf([] { pc::writeRecord(1, std::vector<uint8_t>(28)); }), pc::errPermissionDenied);
}

TEST_F(Files, ErrorsNameTheirCause) {
  pc::openFile("X.DAT", 1, pc::FileKind::record, 1);
  // The fault is the number 1 being in use, although the name is a different one.
  EXPECT_EQ(errorOf([] { pc::openFile("Y.DAT", 1, pc::FileKind::record, 1); }),
            pc::errFileAlreadyOpen);
  EXPECT_EQ(errorOf([] { pc::openFile("../Y.DAT", 2, pc::FileKind::record, 1); }),
            pc::errBadFileName);
  // Number 2 is used again here, since the refused opening before it must not have taken it.
  EXPECT_EQ(errorOf([] { pc::openFile("Z.DAT", 2, pc::FileKind::record, 0); }),
            pc::errBadRecordLength);
  EXPECT_EQ(errorOf([] { pc::fileLength(9); }), pc::errBadFileMode);
  EXPECT_EQ(errorOf([] { pc::deleteFile("NONE.*"); }), pc::errFileNotFound);
  fs::create_directory("SUB");
  EXPECT_EQ(errorOf([] { pc::openFile("SUB", 3, pc::FileKind::byte); }),
            pc::errPathFileAccessError);
  // Root is not bound by permission bits, so this check would fail for it.
  if (geteuid() != 0) {
    fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(errorOf([] { pc::openFile("NEW.DAT", 4, pc::FileKind::record, 1); }),
              pc::errPermissionDenied);
  }
}

// In a folder that refuses writes a file there opens for reading, and a missing one
// cannot be made. Root writes everywhere, so the opening is done by a user it binds.
TEST_F(Files, AMissingFileInAFolderThatRefusesWritesIsPermissionDenied) {
  if (!canRunUnprivileged()) GTEST_SKIP() << "running as root and there is no user nobody";
  writeBytes("THERE.DAT", {5});
  // The user that does the opening may be neither the owner nor in the group, so all three classes
  // need the right to read and enter the folder.
  fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  int number = runUnprivileged([] {
    pc::openFile("THERE.DAT", 1, pc::FileKind::record, 1);  // the folder can be read
    // Only this second opening gives the number handed back to the parent test.
    return errorOf([] { pc::openFile("NEW.DAT", 2, pc::FileKind::record, 1); });
  });
  EXPECT_EQ(number, pc::errPermissionDenied);
  EXPECT_FALSE(fs::exists("NEW.DAT"));
}

// A file the player may not write is not replaced, though the folder would let the rename
// through: "Permission denied" and the old contents, as on Windows. For its owner only the
// owner's write bit counts. Root is checked by the mode bits, the user nobody by the system.
TEST_F(Files, AFileThePlayerMayNotWriteIsNotReplaced) {
  struct Case {
    fs::perms mode;
    int error;
  };
  static constexpr Case cases[] = {
      {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       pc::errPermissionDenied},
      {fs::perms::owner_read | fs::perms::group_all | fs::perms::others_all,
       pc::errPermissionDenied},
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, 0},
  };
  // The number of the first case that goes wrong, 0 when none does.
  auto firstWrongCase = [] {
    for (size_t k = 0; k < std::size(cases); ++k) {
      const std::vector<uint8_t> old{1, 2, 3}, fresh{4, 5};
      fs::remove("TOP10.DAT");
      writeBytes("TOP10.DAT", old);
      fs::permissions("TOP10.DAT", cases[k].mode);
      int error = errorOf([&] { pc::replaceFile("TOP10.DAT", fresh); });
      std::ifstream in("TOP10.DAT", std::ios::binary);
      std::vector<uint8_t> now{std::istreambuf_iterator<char>(in), {}};
      if (error != cases[k].error || now != (error ? old : fresh) ||
          fs::exists(pc::replacementName("TOP10.DAT")))
        return static_cast<int>(k) + 1;
    }
    return 0;
  };
  EXPECT_EQ(firstWrongCase(), 0) << "as " << (geteuid() == 0 ? "root" : "this user");
  if (geteuid() == 0 && canRunUnprivileged()) {
    passwd* nobody = getpwnam("nobody");
    ASSERT_EQ(chown(".", nobody->pw_uid, nobody->pw_gid), 0);
    fs::remove("TOP10.DAT");
    EXPECT_EQ(runUnprivileged(firstWrongCase), 0) << "as the user nobody";
  }
}

TEST_F(Files, TheSixteenthOpenFileIsTooManyFiles) {
  for (int number = 1; number <= 15; ++number)
    pc::openFile("F" + std::to_string(number) + ".DAT", number, pc::FileKind::record, 1);
  EXPECT_EQ(errorOf([] { pc::openFile("F16.DAT", 16, pc::FileKind::record, 1); }),
            pc::errTooManyFiles);
  // The limit has to be checked before the file is created, or a refused opening would leave an
  // empty file behind.
  EXPECT_FALSE(fs::exists("F16.DAT"));
  // Number 16 is accepted once any other file is closed, so the limit is on how many files are
  // open together and not on the number itself.
  pc::closeFiles(7);
  EXPECT_EQ(errorOf([] { pc::openFile("F16.DAT", 16, pc::FileKind::record, 1); }), 0)
      << "a closed file makes room";
}

// A host that counts its turns to show the screen between input polls.
class CountingHost : public FakeHost {
 public:
  int services = 0;
  // Counts only the turns given while the program is busy, since turns during a wait for input
  // would say nothing about reads.
  void service(double until, bool waitingForInput) override {
    if (!waitingForInput) ++services;
    FakeHost::service(until, waitingForInput);
  }
};

// A picture is read a byte at a time and a city file a record at a time, for seconds on
// a slow machine: all the while the host shows what is drawn and keeps its window alive.
TEST_F(Files, LongRunsOfReadsLetTheHostServeTheWindow) {
  constexpr int reads = 20000;
  writeBytes("LONG.SGF", std::vector<uint8_t>(reads, 0x44));
  for (pc::FileKind kind : {pc::FileKind::byte, pc::FileKind::record}) {
    // A new host for each kind starts the count at zero, so the byte file's turns cannot cover for
    // the record file's.
    CountingHost counting;
    pc::openFile("LONG.SGF", 1, kind, 1);
    std::array<uint8_t, 1> byte{};
    for (int k = 0; k < reads; ++k) pc::readRecord(1, byte);
    pc::closeFiles(1);
    // Asks for at least one turn in every 1000 reads on average, here 20 for 20000.
    EXPECT_GE(counting.services, reads / 1000)
        << (kind == pc::FileKind::byte ? "byte" : "record") << " file: the host had no turn in "
        << reads << " reads";
  }
}

TEST_F(Files, DeleteRemovesEveryMatchingFile) {
  for (const char* name : {"A1.TMP", "A2.TMP", "B.DAT"}) writeBytes(name, {1});
  // The question mark stands for one character, so A1 and A2 match and B.DAT stays.
  pc::deleteFile("A?.TMP");
  EXPECT_FALSE(fs::exists("A1.TMP"));
  EXPECT_FALSE(fs::exists("A2.TMP"));
  EXPECT_TRUE(fs::exists("B.DAT"));
}

TEST_F(Files, AFullDiskIsReportedAsDiskFull) {
  // A child process with a file-size limit of 100 bytes stands for a full disk.
  pid_t child = fork();
  if (child == 0) {
    // By default this signal kills a process that writes past its limit. Ignored, it lets the
    // write fail with an error the file services can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    pc::openFile("BIG.DAT", 1, pc::FileKind::record, 64);
    // The first record ends at byte 64, within the limit of 100, while the second would end at 128
    // and cannot fit.
    pc::writeRecord(1, std::vector<uint8_t>(64, 1));
    int number = errorOf([] { pc::writeRecord(1, std::vector<uint8_t>(64, 2)); });
    // Leaves at once, without the clean-up inherited from the test program. The exit status
    // carries only 8 bits, so the error number must stay below 256 to arrive whole.
    _exit(number);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), pc::errDiskFull);
}

// A host that keeps files elsewhere (the browser's storage) stores them when they are complete.
TEST_F(Files, TheHostHearsOfFilesWrittenInFull) {
  writeBytes("READ.DAT", {1, 2});
  std::array<uint8_t, 2> record{};
  pc::openFile("READ.DAT", 1, pc::FileKind::record, 2);
  pc::readRecord(1, 1, record);
  pc::openFile("WRITE.DAT", 2, pc::FileKind::record, 2);
  pc::writeRecord(2, 1, record);
  EXPECT_TRUE(fake.written.empty()) << "an open file is not complete";
  pc::closeFiles(1);
  pc::closeFiles(2);
  pc::replaceFile("TOP10.DAT", record);
  // READ.DAT is missing because it was only read. WRITE.DAT is reported on closing, and TOP10.DAT
  // by the replacement itself, which needs no close.
  EXPECT_EQ(fake.written, (std::vector<std::string>{"WRITE.DAT", "TOP10.DAT"}));
}

TEST_F(Files, PrinterLinesGoToTheHost) {
  pc::printerLine("     NATO Cities");
  pc::printerLine("& #########,", {"Paris          ", 2100000});
  ASSERT_EQ(fake.printed.size(), 2u);
  // The text fills 15 columns and a space follows. The number's field is 10 wide, nine signs and
  // the comma, so 2,100,000 with its 9 characters gets one more space in front.
  EXPECT_EQ(fake.printed[1], "Paris            2,100,000");
}

}  // namespace
