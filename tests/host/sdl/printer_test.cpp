/*
 * Runs the printer against shell scripts that stand in for lpstat and lp. PrinterSpool asks lpstat
 * for a default queue, then pipes a printout to lp or appends its lines to PRINTER.TXT in the
 * working directory; two idle seconds end a printout. Most tests pass the times in as plain
 * numbers, so they need no waiting, while the last one prints through pc::printerLine and lets the
 * host's own clock close the job. The fixtures change PATH, and Printer the working directory too,
 * for the whole process and put them back afterwards.
 */
#include "pc/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl/printer_spool.h"
#include "pc/errors.h"
#include "pc/host.h"
#include "tests/host/sdl/sdl_fixture.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the \r\n endings as they were written. A file that cannot be opened reads as
// empty.
std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A working directory of its own, and a PATH whose lpstat and lp are scripts of the test.
class Printer : public ::testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep tests that run at the same time out of each other's
    // directory.
    dir = fs::temp_directory_path() /
          ("skarnfeld-printer-" + std::to_string(getpid()) + "-" + test->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    previousDir = fs::current_path();
    fs::current_path(dir);
    // Copied into a string at once, since the setenv below may invalidate what getenv returned.
    previousPath = getenv("PATH");
    // The test's scripts come first and so win over real commands; the system directories stay for
    // tools such as cat that the scripts call.
    setenv("PATH", ((dir / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", previousPath.c_str(), 1);
    // Leaves the directory before it is removed.
    fs::current_path(previousDir);
    fs::remove_all(dir);
  }
  void script(const std::string& name, const std::string& body) {
    fs::path path = dir / "bin" / name;
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it becomes executable.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  // The name ends up inside single quotes in the script, so it must not contain one.
  void defaultQueue(const std::string& name) {
    script("lpstat", "echo 'system default destination: " + name + "'");
  }
  // Each job of the fake lp leaves its arguments and its text in jobs/.
  void recordingLp() {
    fs::create_directories(dir / "jobs");
    // $$ is the shell's process id, which gives each job its own pair of files, args.N and text.N.
    // cat runs until its input is closed, so a job ends when the spool closes the pipe.
    script("lp", "echo \"$@\" > '" + (dir / "jobs").string() + "/args.'$$\ncat > '" +
                     (dir / "jobs").string() + "/text.'$$");
  }
  // The order is whatever the directory yields, so callers must not take the first entry for the
  // oldest job. The jobs directory has to exist, so recordingLp comes first.
  std::vector<fs::path> jobTexts() {
    std::vector<fs::path> texts;
    for (const auto& entry : fs::directory_iterator(dir / "jobs"))
      if (entry.path().filename().string().starts_with("text.")) texts.push_back(entry.path());
    return texts;
  }
  fs::path dir, previousDir;
  std::string previousPath;
};

TEST_F(Printer, WithoutADefaultQueueLinesAreAppendedToPrinterTxt) {
  struct Case {
    const char* name;
    const char* lpstat;  // the fake lpstat's script, or nullptr for none on the PATH
  } cases[] = {{"no queue", "echo 'no system default destination'"},
               {"lpstat fails", "echo 'lpstat: Bad file descriptor' >&2; exit 1"},
               {"no lpstat", nullptr}};
  for (const Case& c : cases) {
    fs::remove(dir / "bin" / "lpstat");
    if (c.lpstat) {
      script("lpstat", c.lpstat);
    } else {
      // Without the system directories a real lpstat cannot be found either. TearDown restores the
      // PATH.
      setenv("PATH", (dir / "bin").string().c_str(), 1);
    }
    // Opening without append empties the file, so every case starts from the same one line.
    std::ofstream(dir / "PRINTER.TXT", std::ios::binary) << "earlier\r\n";
    PrinterSpool printer;
    printer.printLine("NATO", 0);
    printer.printLine("", 0.1);
    printer.printLine("  New York          18,120,000  ", 0.2);
    // Read while the spool is still alive and unfinished, so each line must be in the file by the
    // time printLine returns.
    EXPECT_EQ(contentsOf(dir / "PRINTER.TXT"),
              "earlier\r\nNATO\r\n\r\n  New York          18,120,000  \r\n")
        << c.name;
  }
}

TEST_F(Printer, EachPrintoutSaysWhereItGoesInOneLine) {
  struct Case {
    bool queue;
    std::string said;
  } cases[] = {{true, "Printing to the print queue office\n"},
               {false, "Printing to " + (fs::current_path() / "PRINTER.TXT").string() + "\n"}};
  for (const Case& c : cases) {
    if (c.queue) {
      defaultQueue("office");
      recordingLp();
    } else {
      script("lpstat", "echo 'no system default destination'");
    }
    PrinterSpool printer;
    testing::internal::CaptureStdout();
    for (int line = 0; line < 5; ++line) printer.printLine("city", line * 0.1);
    // The last line was at 0.4, so at 3.0 the printout has been idle for 2.6 seconds and ends; the
    // next line has to announce its destination again.
    printer.closeIdleJob(3.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said) << "once a printout";
    testing::internal::CaptureStdout();
    printer.printLine("next printout", 5.0);
    printer.finish();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said);
  }
}

// Fifty lines run from 0 to 4.9 seconds with short gaps and share one lookup, so it is the gap
// that ends a printout, not its length. The line at 6.9 starts a new one with no call to
// closeIdleJob between.
TEST_F(Printer, TheQueueIsLookedUpOncePerPrintout) {
  script("lpstat",
         "echo asked >> '" + (dir / "asked").string() + "'; echo 'no system default destination'");
  PrinterSpool printer;
  for (int line = 0; line < 50; ++line) printer.printLine("city", line * 0.1);
  printer.printLine("next printout", 4.9 + 2.0);
  EXPECT_EQ(contentsOf(dir / "asked"), "asked\nasked\n");
}

TEST_F(Printer, AnUnwritablePrinterFileIsADeviceIoError) {
  // A directory of that name cannot be opened for writing, whatever rights the user has.
  fs::create_directories(dir / "PRINTER.TXT");
  PrinterSpool printer;
  try {
    printer.printLine("NATO", 0);
    FAIL() << "no error";
  } catch (const pc::RuntimeError& error) {
    EXPECT_EQ(error.number, pc::errDeviceIoError);
  }
}

TEST_F(Printer, EachPrintoutIsOneLpJobOnTheDefaultQueue) {
  defaultQueue("office");
  recordingLp();
  PrinterSpool printer;
  printer.printLine("NATO", 10.0);
  printer.printLine("WTO", 11.5);
  printer.closeIdleJob(13.4);  // under two seconds since the last line
  // The deadline is the last line's time plus two, 11.5 + 2 = 13.5. The line at 13.4 moves it to
  // 15.4, and the call at exactly 15.4 closes the job.
  EXPECT_EQ(printer.jobDeadline(), 13.5);
  printer.printLine("Neutral", 13.4);
  printer.closeIdleJob(15.4);
  // Checked straight after the close, so lp must have finished writing when closeIdleJob returns.
  ASSERT_EQ(jobTexts().size(), 1u);
  EXPECT_EQ(contentsOf(jobTexts()[0]), "NATO\r\nWTO\r\nNeutral\r\n");
  // The extension is ".N"; without its dot it names the args file of the same job.
  std::string pid = jobTexts()[0].extension().string().substr(1);
  EXPECT_EQ(contentsOf(dir / "jobs" / ("args." + pid)), "-d office\n");
  EXPECT_FALSE(fs::exists(dir / "PRINTER.TXT"));

  // The next printout is a job of its own, closed at the latest when the program ends.
  printer.printLine("second", 20.0);
  printer.finish();
  ASSERT_EQ(jobTexts().size(), 2u);
  for (const fs::path& text : jobTexts()) {
    if (text != dir / "jobs" / ("text." + pid)) {
      EXPECT_EQ(contentsOf(text), "second\r\n");
    }
  }
}

TEST_F(Printer, AFailingLpIsADeviceFault) {
  defaultQueue("office");
  struct Case {
    const char* name;
    const char* lp;  // the fake lp's script, or nullptr for no lp on the PATH
  } cases[] = {{"lp refuses the job", "cat > /dev/null; echo 'lp: Forbidden' >&2; exit 1"},
               {"no lp", nullptr}};
  for (const Case& c : cases) {
    fs::remove(dir / "bin" / "lp");
    if (c.lp) script("lp", c.lp);
    PrinterSpool printer;
    int raised = 0;
    // A job that fails as it closes is reported by the next line printed.
    for (int line = 0; line < 2 && !raised; ++line) {
      try {
        printer.printLine("NATO", line * 10.0);
        printer.closeIdleJob(line * 10.0 + 2.0);
      } catch (const pc::RuntimeError& error) {
        raised = error.number;
      }
    }
    EXPECT_EQ(raised, pc::errDeviceFault) << c.name;
  }
}

// The host closes an idle job on its own while the program waits for the user.
class SdlPrinter : public SdlHostTest {
 protected:
  void SetUp() override {
    SdlHostTest::SetUp();
    previousPath = getenv("PATH");
    fs::create_directories(dir / "bin");
    // Set before anything is printed, because the queue is looked up when a printout starts.
    setenv("PATH", ((dir / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    writeScript("lpstat", "echo 'system default destination: office'");
    // The shell creates job.txt as soon as lp starts, so job.done, touched after cat has ended, is
    // what marks a closed job.
    writeScript("lp", "cat > '" + (dir / "job.txt").string() + "'; touch '" +
                          (dir / "job.done").string() + "'");
  }
  void TearDown() override {
    setenv("PATH", previousPath.c_str(), 1);
    SdlHostTest::TearDown();
  }
  void writeScript(const std::string& name, const std::string& body) {
    std::ofstream(dir / "bin" / name) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(dir / "bin" / name, fs::perms::owner_all);
  }
  std::string previousPath;
};

TEST_F(SdlPrinter, AJobClosesTwoSecondsAfterItsLastLineWhileTheProgramWaits) {
  pc::printerLine("NATO");
  // ##,### fills six places, so 1234 becomes " 1,234" and two spaces follow Boston.
  pc::printerLine("& ##,###", {"Boston", 1234});
  // The program waits for a key; a second thread looks at the job meanwhile and
  // then types the key.
  std::atomic<bool> closedEarly{false}, closedInTime{false};
  // Taken after the lines are printed, so the close is due no later than two seconds from here;
  // the looks at 1.5 and 2.6 seconds lie on either side of it.
  auto start = std::chrono::steady_clock::now();
  std::thread watcher([&] {
    std::this_thread::sleep_until(start + std::chrono::milliseconds(1500));
    closedEarly = fs::exists(dir / "job.done");
    std::this_thread::sleep_until(start + std::chrono::milliseconds(2600));
    closedInTime = fs::exists(dir / "job.done");
    SDL_Event key{};
    key.type = SDL_TEXTINPUT;
    SDL_strlcpy(key.text.text, "x", sizeof key.text.text);
    SDL_PushEvent(&key);
  });
  // With no end time the wait lasts until the watcher's key, so the host has to wake and close the
  // job in the middle of it.
  host->service(std::numeric_limits<double>::infinity(), true);
  watcher.join();
  EXPECT_FALSE(closedEarly);
  EXPECT_TRUE(closedInTime);
  EXPECT_EQ(contentsOf(dir / "job.txt"), "NATO\r\nBoston  1,234\r\n");
}

}  // namespace
