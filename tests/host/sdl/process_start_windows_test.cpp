// skarnfeld.exe started as a program is: a window program whose answers still reach the
// standard output and error it is given, and whose command line keeps every character.
#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "host/sdl/command_line.h"
#include "tests/support/scoped_variable_windows.h"

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Text written to a redirected standard output gets Windows's line ends.
std::string withCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

struct GameRun {
  DWORD status;
  std::string out, err;
};

class WindowsGameStart : public ::testing::Test {
 protected:
  void SetUp() override {
    dir =
        fs::temp_directory_path() / ("skarnfeld-winstart-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(dir);
    for (const char* folder : {"here", "appdata", "localappdata"})
      fs::create_directories(dir / folder);
    appData.emplace(L"APPDATA", (dir / "appdata").c_str());
    localAppData.emplace(L"LOCALAPPDATA", (dir / "localappdata").c_str());
  }
  void TearDown() override {
    appData.reset();
    localAppData.reset();
    fs::remove_all(dir);
  }
  // Runs the game in an empty folder with standard output and error in files.
  GameRun run(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    auto file = [&](const char* name) {
      return CreateFileW((dir / name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE out = file("out"), err = file("err");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::wstring command = L"\"" + fs::path(SKARNFELD_GAME).wstring() + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    GameRun result{255, "", ""};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       (dir / "here").c_str(), &startup, &process)) {
      WaitForSingleObject(process.hProcess, 60000);
      GetExitCodeProcess(process.hProcess, &result.status);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    } else {
      ADD_FAILURE() << "the game did not start: error " << GetLastError();
    }
    CloseHandle(out);
    CloseHandle(err);
    result.out = contentsOf(dir / "out");
    result.err = contentsOf(dir / "err");
    for (const char* folder : {"here", "appdata", "localappdata"})
      EXPECT_TRUE(fs::is_empty(dir / folder)) << folder << ": nothing is created";
    return result;
  }
  fs::path dir;
  std::optional<ScopedVariable> appData, localAppData;
};

TEST_F(WindowsGameStart, AnswersOnTheStandardOutputItIsGiven) {
  GameRun help = run(L"--help");
  EXPECT_EQ(help.status, 0u);
  EXPECT_EQ(help.out, withCrLf(usageText()));
  EXPECT_EQ(help.err, "");

  GameRun refused = run(L"--window --bogus");
  EXPECT_EQ(refused.status, 2u);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, withCrLf("skarnfeld: unknown option '--bogus'\n" + usageText()));
}

// The characters of the command line as the player typed them, in UTF-8 wherever the
// game names them, whatever the ANSI code page holds.
TEST_F(WindowsGameStart, TheCommandLineKeepsEveryCharacter) {
  GameRun run = this->run(L"--folder \"Spiel \u00e4 \u03a9 \u6230\"");
  EXPECT_EQ(run.status, 2u);
  EXPECT_EQ(run.err,
            "skarnfeld: the game folder Spiel \xc3\xa4 \xce\xa9 \xe6\x88\xb0 does not exist\r\n");
}

}  // namespace
