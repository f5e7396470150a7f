// The printer on Windows without a default printer: each line goes to PRINTER.TXT, with the
// same bytes as on POSIX, and each printout says so once.
#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/sdl/print_job.h"
#include "host/sdl/printer_spool.h"

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WindowsPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    // Wine and a fresh Windows have no printer; a machine with one prints for real.
    if (!defaultPrintQueue().empty()) GTEST_SKIP() << "this machine has a default printer";
    dir = fs::temp_directory_path() /
          ("skarnfeld-winprinter-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    previous = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    if (dir.empty()) return;
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  fs::path dir, previous;
};

TEST_F(WindowsPrinter, WithoutAPrinterLinesAreAppendedToPrinterTxt) {
  std::ofstream(dir / "PRINTER.TXT", std::ios::binary) << "earlier\r\n";
  PrinterSpool printer;
  testing::internal::CaptureStdout();
  printer.printLine("NATO", 0);
  printer.printLine("", 0.1);
  printer.printLine("  Z\x81rich           1,200,000\x1a ", 0.2);  // CP437's u umlaut
  printer.closeIdleJob(3.0);
  printer.printLine("next printout", 5.0);
  printer.finish();
  std::string said = "Printing to " + (dir / "PRINTER.TXT").string() + "\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), said + said) << "once a printout";
  EXPECT_EQ(contentsOf(dir / "PRINTER.TXT"),
            "earlier\r\nNATO\r\n\r\n  Z\x81rich           1,200,000\x1a \r\nnext printout\r\n");
}

}  // namespace
