// The server's options as --help lists them, and the same list in docs/server.md's table
// and the man page, so that none of the three forgets one.
#include "server/server_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string fileText(const char* file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every name that `pattern`'s first group matches in the text.
std::set<std::string> namesIn(const std::string& text, const std::regex& pattern) {
  std::set<std::string> names;
  for (std::sregex_iterator found(text.begin(), text.end(), pattern), end; found != end; ++found) {
    names.insert((*found)[1]);
  }
  return names;
}

TEST(ServerOptions, TheHelpTheDocumentAndTheManPageListTheSameOptions) {
  // "  --store FILE   ..." at the start of a line of the usage.
  const std::set<std::string> usage = namesIn(serverUsage, std::regex(R"((?:^|\n)  --([a-z-]+))"));
  // "| `--store FILE` | ..." in the table of options.
  const std::set<std::string> document =
      namesIn(fileText(SKARNFELD_SOURCE_DIR "/docs/server.md"), std::regex(R"(\n\| `--([a-z-]+))"));
  // ".TP\n.BI \-\-store " FILE"" or ".TP\n.B \-\-help".
  std::string page = fileText(SKARNFELD_SOURCE_DIR "/packaging/skarnfeld-server.6");
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  const std::set<std::string> manual = namesIn(page, std::regex(R"(\.TP\n\.BI? --([a-z-]+))"));
  EXPECT_GE(usage.size(), 10u);
  std::set<std::string> withoutHelp = usage;
  withoutHelp.erase("help");
  EXPECT_EQ(document, withoutHelp) << "the table leaves out --help";
  EXPECT_EQ(manual, usage);
  for (const std::string& name : usage) {
    if (name == "help") continue;
    // Each option is one the parser takes.
    const std::string option = "--" + name;
    const std::string value = name == "listen" || name == "redis" ? "127.0.0.1:1" : "1";
    std::vector<char*> argv = {const_cast<char*>("skarnfeld-server"),
                               const_cast<char*>(option.c_str()), const_cast<char*>(value.c_str())};
    EXPECT_NO_THROW(parseServerOptions(3, argv.data())) << option;
  }
}

}  // namespace
