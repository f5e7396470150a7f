// The command line of `skarnfeld`: what it reads, how it refuses, and that the usage,
// the man page and the README list the same options.

#include "host/sdl/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the bytes unaltered. A file that cannot be opened gives an empty string, so a missing man
// page or README shows up in the tests as a section heading that is not found.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "--folder DIR" or "--help", as every listing writes an option.
std::vector<std::string> tableEntries() {
  std::vector<std::string> entries;
  // The order of the table is kept, and the listings are compared with it as whole vectors. An
  // option in another place therefore fails the test just as a missing one does.
  for (const OptionInfo& option : optionTable())
    entries.push_back(option.name + (option.value.empty() ? "" : " " + option.value));
  return entries;
}

// Collects what `pattern` finds in `text`, in order. Group 1 must be the option's name and group
// 2, which may stay unmatched, its value, so that the entries take the form tableEntries() gives:
// "--folder DIR" with a value, "--help" without.
std::vector<std::string> allMatches(const std::string& text, const std::regex& pattern,
                                    bool withValue = true) {
  std::vector<std::string> found;
  // A default-made sregex_iterator marks the end. The iterators point into `text` and `pattern`,
  // so both must outlive the loop; temporaries in a caller's expression do.
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    std::string entry = (*it)[1];
    if (withValue && (*it)[2].matched && (*it)[2].length() > 0) entry += " " + (*it)[2].str();
    found.push_back(entry);
  }
  return found;
}

TEST(CommandLine, ReadsEveryOption) {
  LaunchOptions none = parseCommandLine({});
  // `folder` is tested for being set at all here; its path is compared further down.
  EXPECT_FALSE(none.help || none.version || none.fullscreen || none.folder);
  EXPECT_TRUE(none.mouse);
  EXPECT_FALSE(none.plain);
  EXPECT_TRUE(parseCommandLine({"--plain"}).plain);

  // "x y" is a single argument, so a blank inside a folder's name must not split it.
  LaunchOptions all = parseCommandLine({"--fullscreen", "--no-mouse", "--folder", "x y"});
  EXPECT_EQ(all.fullscreen, true);
  EXPECT_FALSE(all.mouse);
  EXPECT_EQ(all.folder, fs::path("x y"));
  EXPECT_EQ(parseCommandLine({"--folder=/tmp/g"}).folder, fs::path("/tmp/g"));
  EXPECT_EQ(parseCommandLine({"--fullscreen", "--window"}).fullscreen, false) << "the last wins";
  EXPECT_TRUE(parseCommandLine({"--help"}).help);
  EXPECT_TRUE(parseCommandLine({"-h"}).help) << "-h is --help for short";
  EXPECT_TRUE(parseCommandLine({"--version"}).version);

  // The server has an address even with no arguments, so an address alone must not count as a wish
  // to play over the network.
  EXPECT_FALSE(none.net.linked());
  EXPECT_EQ(none.net.server, "ws://127.0.0.1:8765/ws");
  EXPECT_TRUE(parseCommandLine({"--host"}).net.host);
  // The code is kept as typed, neither put in capitals nor given its dash.
  LaunchOptions joined = parseCommandLine({"--join", "k7qm2xpa", "--server", "ws://[::1]:9/w"});
  EXPECT_EQ(joined.net.join, "k7qm2xpa") << "small letters and no dash do too";
  EXPECT_EQ(joined.net.server, "ws://[::1]:9/w");
  LaunchOptions secure =
      parseCommandLine({"--host", "--server", "https://example.org", "--ca", "a.pem"});
  EXPECT_EQ(secure.net.ca, "a.pem");
  // A link opened on the desktop or in Windows comes alone, as the only argument.
  for (const std::vector<std::string>& link :
       {std::vector<std::string>{"skarnfeld://h:9/K7QM-2XPA"},
        std::vector<std::string>{"--speech", "skarnfeld://h:9/K7QM-2XPA"}})
    EXPECT_EQ(parseCommandLine(link).net.join, "skarnfeld://h:9/K7QM-2XPA") << link.size();
}

// Each case must throw a UsageError whose text matches to the letter, so changing the wording of a
// message means changing it here too.
TEST(CommandLine, RefusesWhatItDoesNotKnowNamingIt) {
  // The arguments, at least one in each case since the failure message names the first, and then
  // the whole text of the error.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-h=1"}, "unknown option '-h=1'"},
      {{""}, "unknown option ''"},
      {{"game"}, "unknown option 'game'"},
      {{"https://h/?room=K7QM-2XPA"}, "unknown option 'https://h/?room=K7QM-2XPA'"},
      {{"--host", "skarnfeld://h:9/K7QM-2XPA"}, "--host and --join cannot go together"},
      {{"skarnfeld://h:9/a/b"},
       "--join skarnfeld://h:9/a/b: a skarnfeld: link is skarnfeld://HOST[:PORT]/CODE[?tls]"},
      {{"--folder"}, "option '--folder' needs a value"},
      {{"--window=1"}, "option '--window' takes no value"},
      {{"--host", "--join", "K7QM-2XPA"}, "--host and --join cannot go together"},
      {{"--watch", "K7QM-2XPA", "--host"}, "--watch goes with neither --host nor --join"},
      {{"--watch", "O0O0-1I1I"},
       "--watch O0O0-1I1I: 'O0O0-1I1I' is no room code (eight letters and digits, as K7QM-2XPA) "
       "and no room's link"},
      {{"--join", "O0O0-1I1I"},
       "--join O0O0-1I1I: 'O0O0-1I1I' is no room code (eight letters and digits, as K7QM-2XPA) "
       "and no room's link"},
      {{"--host", "--server=ws://[::1"}, "--server ws://[::1: no ] after the IPv6 address"},
      {{"--host", "--server", "ftp://example.org/ws"},
       "--server ftp://example.org/ws: 'ftp://' is none of ws://, wss://, http:// and https://"},
      {{"--join", "k7qm2xpa", "--server", "ws://h:0/ws"},
       "--server ws://h:0/ws: the port must be a number from 1 to 65535"},
      {{"--server", "ws://h:1/ws"}, "--server and --ca go with --host or --join"},
      {{"--ca", "authority.pem"}, "--server and --ca go with --host or --join"},
      {{"--host", "--ca", "authority.pem"},
       "--ca goes with a wss:// server, not ws://127.0.0.1:8765/ws"},
      {{"--join", "skarnfeld://h:9/K7QM-2XPA", "--server", "ws://g:9/ws"},
       "--join skarnfeld://h:9/K7QM-2XPA: the link's server ws://h:9/ws is not that of "
       "--server, ws://g:9/ws"},
  };
  for (const auto& [arguments, message] : cases) {
    try {
      parseCommandLine(arguments);
      // Reached only when nothing was thrown. An exception of another type is not caught below and
      // fails the test by itself.
      ADD_FAILURE() << arguments[0] << " accepted";
    } catch (const UsageError& error) {
      // what() is a C string, but `message` is a std::string, so the characters are compared and
      // not the addresses.
      EXPECT_EQ(error.what(), message);
    }
  }
}

TEST(CommandLine, UsageManPageAndReadmeListTheSameOptions) {
  std::vector<std::string> table = tableEntries();
  // An empty table would equal an empty list of matches, and the comparisons below could then pass
  // without having found an option.
  ASSERT_FALSE(table.empty());

  // "  --folder DIR    play in ..."
  EXPECT_EQ(allMatches(usageText(), std::regex(R"(\n  (--[a-z-]+)(?: ([A-Z]+))? )")), table);

  std::string man = readText(fs::path(SKARNFELD_SOURCE_DIR) / "packaging" / "skarnfeld.6");
  // The search for the next heading starts one character on, or it would find the same heading
  // again. If OPTIONS is the last section, `next` is npos and substr simply runs to the end of the
  // page.
  size_t options = man.find(".SH OPTIONS"), next = man.find(".SH", options + 1);
  ASSERT_NE(options, std::string::npos) << "the man page has an OPTIONS section";
  // The page writes its hyphens as `\-`. They are turned back into plain ones first, so that
  // `\-\-help` can match as --help.
  std::string section =
      std::regex_replace(man.substr(options, next - options), std::regex(R"(\\-)"), "-");
  // ".TP\n.B --help" or ".TP\n.BI --folder " DIR""
  EXPECT_EQ(allMatches(section, std::regex(R"(\.TP\n\.BI? (--[a-z-]+)(?: \" ([A-Z]+)\")?)")),
            table);

  std::string readme = readText(fs::path(SKARNFELD_SOURCE_DIR) / "README.md");
  // The blank after the two hashes matters: "\n## " ends the section at the next heading of the
  // same level, while a "### " heading inside it does not.
  size_t commandLine = readme.find("## Command line"),
         after = readme.find("\n## ", commandLine + 1);
  ASSERT_NE(commandLine, std::string::npos) << "the README has a Command line section";
  // "- `--folder DIR`: ..."
  EXPECT_EQ(allMatches(readme.substr(commandLine, after - commandLine),
                       std::regex(R"(\n- `(--[a-z-]+)(?: ([A-Z]+))?`:)")),
            table);
}

// The window's own keys, as the usage, the man page and the README name them.
TEST(CommandLine, UsageManPageAndReadmeNameTheWindowsKeys) {
  std::string man = readText(fs::path(SKARNFELD_SOURCE_DIR) / "packaging" / "skarnfeld.6");
  size_t keys = man.find(".SH KEYS");
  ASSERT_NE(keys, std::string::npos) << "the man page has a KEYS section";
  // Cut down to the KEYS section, so that a key named elsewhere in the page does not count.
  std::string manKeys = man.substr(keys, man.find(".SH", keys + 1) - keys);
  std::string readme = readText(fs::path(SKARNFELD_SOURCE_DIR) / "README.md");
  size_t section = readme.find("## Keys");
  ASSERT_NE(section, std::string::npos) << "the README has a Keys section";
  std::string readmeKeys = readme.substr(section, readme.find("\n## ", section + 1) - section);
  for (const char* key : {"Alt+Enter", "F11", "F12", "Tab", "Ctrl+R", "Ctrl+Up", "Ctrl+Down",
                          "Ctrl+M", "Ctrl+Minus", "Ctrl+Plus"}) {
    EXPECT_NE(usageText().find(key), std::string::npos) << key << " in the usage";
    EXPECT_NE(manKeys.find(key), std::string::npos) << key << " in the man page";
    EXPECT_NE(readmeKeys.find(key), std::string::npos) << key << " in the README";
  }
}

// What a run of the game left behind: its exit status, or -1 if it did not exit by itself (a
// signal ended it, say), and all it wrote to standard output and standard error.
struct GameRun {
  int status;
  std::string out, err;
};

// Runs the game in an empty folder with no display to open a window on.
GameRun runGame(const std::string& arguments) {
  // The process id keeps test processes running side by side apart. Runs within one process share
  // the name, so whatever an earlier one left is removed first.
  fs::path dir = fs::temp_directory_path() / ("skarnfeld-cli-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  // The paths are quoted for the shell, but `arguments` is not, so that "--window --bogus" arrives
  // as two arguments. Without the XDG variables and with HOME set to the empty folder, files the
  // game puts under its home would land where the checks below look. The cd comes first, so `out`
  // and `err` are made in the test's folder.
  std::string command = "cd '" + dir.string() +
                        "' && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME -u XDG_CONFIG_HOME"
                        " HOME='" +
                        (dir / "home").string() + "' '" + SKARNFELD_GAME + "' " + arguments +
                        " >out 2>err";
  // system() gives a wait status, not the exit code; the macros below take it apart.
  int status = std::system(command.c_str());
  GameRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(dir / "out"),
              readText(dir / "err")};
  // The two files of the redirection must go before the folder is checked, or it would never be
  // empty.
  fs::remove(dir / "out");
  fs::remove(dir / "err");
  EXPECT_TRUE(fs::is_empty(dir / "home")) << arguments << ": nothing is created";
  // An empty folder is all that this removes. With something left inside it throws, after the
  // check above has recorded the failure.
  fs::remove(dir / "home");
  EXPECT_TRUE(fs::is_empty(dir)) << arguments << ": nothing is created";
  fs::remove_all(dir);
  return run;
}

TEST(CommandLine, TheGameAnswersAndRefusesBeforeAnyWindow) {
  for (const char* asked : {"--help", "-h"}) {
    GameRun help = runGame(asked);
    EXPECT_EQ(help.status, 0) << asked;
    EXPECT_EQ(help.out, usageText()) << asked;
    EXPECT_EQ(help.err, "") << asked;
  }

  GameRun version = runGame("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "skarnfeld " SKARNFELD_VERSION "\n");

  // A command line that cannot be read gives status 2, nothing on standard output, and the error
  // followed by the whole usage on standard error.
  const std::pair<const char*, const char*> refused[] = {
      {"--window --bogus", "skarnfeld: unknown option '--bogus'\n"},
      {"--folder", "skarnfeld: option '--folder' needs a value\n"},
  };
  for (const auto& [arguments, line] : refused) {
    GameRun run = runGame(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, line + usageText()) << arguments;
  }

  // The arguments are well formed here and only the folder is bad, so the error stands alone
  // without the usage. /etc/passwd is a file, which counts as no folder, and "." is the test's own
  // folder, which has none of the game's files.
  const std::pair<const char*, const char*> badFolders[] = {
      {"--folder missing", "skarnfeld: the game folder missing does not exist\n"},
      {"--folder /etc/passwd", "skarnfeld: the game folder /etc/passwd does not exist\n"},
      {"--folder .",
       "skarnfeld: the game folder . lacks NATO.CTY, WTO.CTY, CITY.CTY, WELCOME.SGF, WORLD.SGF, "
       "CITYPIC.SGF\n"},
  };
  for (const auto& [arguments, line] : badFolders) {
    GameRun run = runGame(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.err, line) << arguments;
  }
}

}  // namespace
