// The page's files: what a request target may name, unit by unit and through the server.
#include "server/static_files.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fstream>
#include <optional>
#include <string>

#include "tests/server/http_client.h"
#include "tests/server/server_process.h"

namespace {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace http = beast::http;

// site/index.html, site/engine.js, site/engine-net.js, site/game/skarnfeld.wasm,
// site/.secret, site/out -> ../outside.txt
class SiteFolder {
 public:
  SiteFolder() {
    std::string pattern = (fs::temp_directory_path() / "skarnfeld-site-XXXXXX").string();
    top = mkdtemp(pattern.data());
    site = top / "site";
    fs::create_directories(site / "game");
    write(site / "index.html", "<p>page</p>");
    write(site / "engine.js", "engine");
    write(site / "engine-net.js", "engine with the link");
    write(site / "game" / "skarnfeld.wasm", "wasm");
    write(site / ".secret", "secret");
    write(top / "outside.txt", "outside");
    fs::create_symlink(top / "outside.txt", site / "out");
  }
  ~SiteFolder() { fs::remove_all(top); }
  static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  fs::path top, site;
};

struct TargetCase {
  const char* target;
  const char* file;  // under the site; nullptr when refused
};

const TargetCase targetCases[] = {
    {"/", "index.html"},
    {"/index.html", "index.html"},
    {"/index.html?server=ws://x&room=AAAA-BBBB", "index.html"},
    {"//index.html", "index.html"},
    {"/engine.js", "engine-net.js"},  // a page this server sends plays through it
    {"/engine.js?v=2", "engine-net.js"},
    {"/engine-net.js", "engine-net.js"},
    {"/game/", nullptr},  // a folder without an index
    {"/game/skarnfeld.wasm", "game/skarnfeld.wasm"},
    {"/game%2Fskarnfeld.wasm", "game/skarnfeld.wasm"},
    {"/%67ame/skarnfeld.wasm", "game/skarnfeld.wasm"},
    {"/../outside.txt", nullptr},
    {"/game/../../outside.txt", nullptr},
    {"/%2e%2e/outside.txt", nullptr},
    {"/%2E%2E%2Foutside.txt", nullptr},
    {"/.secret", nullptr},
    {"/out", nullptr},  // a link out of the folder
    {"/missing.html", nullptr},
    {"/index.html%00.png", nullptr},
    {"/%zz", nullptr},
    {"/%2", nullptr},
    {"/..\\outside.txt", nullptr},
    {"index.html", nullptr},
    {"", nullptr},
};

TEST(StaticFiles, ATargetNamesAFileInsideTheFolderOrNothing) {
  SiteFolder folder;
  for (const TargetCase& c : targetCases) {
    const std::optional<fs::path> file = fileForTarget(folder.site, c.target);
    if (!c.file) {
      EXPECT_FALSE(file) << c.target << " gave " << file->string();
      continue;
    }
    ASSERT_TRUE(file) << c.target;
    EXPECT_EQ(*file, fs::canonical(folder.site / c.file)) << c.target;
  }
}

TEST(StaticFiles, ASiteWithoutTheLinkedEngineSendsItsOwn) {
  SiteFolder folder;
  fs::remove(folder.site / "engine-net.js");
  const std::optional<fs::path> file = fileForTarget(folder.site, "/engine.js");
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, fs::canonical(folder.site / "engine.js"));
}

TEST(StaticFiles, MediaTypesByExtension) {
  EXPECT_EQ(mediaType("a/skarnfeld.wasm"), "application/wasm");
  EXPECT_EQ(mediaType("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(mediaType("game.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mediaType("WORLD.SGF"), "application/octet-stream");
}

HttpResponse request(unsigned short port, http::verb verb, const std::string& target) {
  return httpRequest(port, verb, target);
}

TEST(StaticFiles, TheServerServesThePageAndNothingBesideIt) {
  SiteFolder folder;
  ServerProcess server({"--web", folder.site.string()});
  const auto page = request(server.port(), http::verb::get, "/?server=ws://x");
  EXPECT_EQ(page.result(), http::status::ok);
  EXPECT_EQ(page.body(), "<p>page</p>");
  EXPECT_EQ(page[http::field::content_type], "text/html; charset=utf-8");
  const auto head = request(server.port(), http::verb::head, "/game/skarnfeld.wasm");
  EXPECT_EQ(head.result(), http::status::ok);
  EXPECT_EQ(head[http::field::content_length], "4");
  EXPECT_EQ(head[http::field::content_type], "application/wasm");
  EXPECT_EQ(request(server.port(), http::verb::get, "/%2e%2e/outside.txt").result(),
            http::status::not_found);
  EXPECT_EQ(request(server.port(), http::verb::get, "/../outside.txt").result(),
            http::status::not_found);
  EXPECT_EQ(request(server.port(), http::verb::post, "/").result(),
            http::status::method_not_allowed);
}

}  // namespace
