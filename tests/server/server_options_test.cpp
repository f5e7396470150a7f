// The options of skarnfeld-server: its usage, its man page and docs/server.md list the
// same ones, and the server takes each of them.
#include "server/server_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/option_lists.h"

namespace {

namespace fs = std::filesystem;

TEST(ServerOptions, UsageManPageAndDocumentListTheSameOptionsAndTheServerTakesEach) {
  // "  --listen HOST:PORT   where to listen ..."
  const std::vector<std::string> listed =
      optionsMatching(serverUsage, R"(\n  (--[a-z-]+)(?: ([A-Z][A-Z:]*))? )");
  ASSERT_FALSE(listed.empty());

  const fs::path source = SKARNFELD_SOURCE_DIR;
  EXPECT_EQ(manPageOptions(fileText(source / "packaging" / "skarnfeld-server.6")), listed);

  // "| `--listen HOST:PORT` | ..." in the table of "Start it", which leaves out --help.
  const std::string startIt =
      sectionOf(fileText(source / "docs" / "server.md"), "## Start it", "## ");
  std::vector<std::string> documented =
      optionsMatching(startIt, R"(\n\| `(--[a-z-]+)(?: ([^`]+))?` \|)");
  EXPECT_NE(startIt.find("`--help`"), std::string::npos) << "docs/server.md names --help";
  documented.push_back("--help");
  std::sort(documented.begin(), documented.end());
  EXPECT_EQ(documented, listed);

  for (const std::string& option : listed) {
    std::string name = option.substr(0, option.find(' ')), value = "x";
    char program[] = "skarnfeld-server";
    char* argv[] = {program, name.data(), value.data()};
    try {
      parseServerOptions(3, argv);
    } catch (const std::invalid_argument& refused) {
      EXPECT_NE(std::string(refused.what()), "unknown option: " + name);
    }
  }
}

// The public address becomes the page's settings: its WebSocket beside it and the page.
TEST(ServerOptions, PublicUrlNamesThePageAndItsWebSocket) {
  const struct {
    std::string given, settings;
  } cases[] = {
      {"https://skarnfeld.example.org",
       R"({"server":"wss://skarnfeld.example.org/ws","page":"https://skarnfeld.example.org/"})"},
      {"http://192.0.2.7:8080/war/",
       R"({"server":"ws://192.0.2.7:8080/war/ws","page":"http://192.0.2.7:8080/war/"})"},
  };
  for (const auto& [given, settings] : cases) {
    std::string name = "--public-url", value = given;
    char program[] = "skarnfeld-server";
    char* argv[] = {program, name.data(), value.data()};
    const ServerOptions options = parseServerOptions(3, argv);
    ASSERT_TRUE(options.publicUrl) << given;
    EXPECT_EQ(siteSettings(*options.publicUrl), settings + "\n") << given;
  }
  for (std::string refused :
       {"skarnfeld.example.org", "ws://example.org/", "https://", "https://a b/",
        "https://example.org/?room=X", "https://example.org/\"", "https://example.org/\x01"}) {
    std::string name = "--public-url";
    char program[] = "skarnfeld-server";
    char* argv[] = {program, name.data(), refused.data()};
    EXPECT_THROW(parseServerOptions(3, argv), std::invalid_argument) << refused;
  }
}

}  // namespace
