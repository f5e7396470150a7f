// The page's files: what a request target may name, unit by unit and through the server.
#include "server/static_files.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "tests/server/http_client.h"
#include "tests/server/server_process.h"

namespace {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace http = beast::http;

// site/index.html (with .gz and .br copies), site/engine.js, site/engine-net.js (with a
// .gz copy older than itself), site/game/skarnfeld.wasm, site/.secret, site/.well-known/
// security.txt and .hidden, site/game/.well-known/x, site/notes.gz (no file beside it),
// site/out -> ../outside.txt
class SiteFolder {
 public:
  // Builds the folder anew for each test that declares one, so a test may delete or rewrite files
  // without touching another's. The site is one level below the temporary folder, which leaves
  // room for a real file beside it: a target that climbs out would find something there, so a
  // refusal is not just a missing file.
  SiteFolder() {
    std::string pattern = (fs::temp_directory_path() / "skarnfeld-site-XXXXXX").string();
    // mkdtemp makes the folder and writes its unique name over the X's in the string's own buffer,
    // so the pattern has to be a writable string and not a literal.
    top = mkdtemp(pattern.data());
    site = top / "site";
    // This makes the site folder and the game folder in one call. It has to come before the
    // writes, because an ofstream does not create missing folders and write() reports no failure.
    fs::create_directories(site / "game");
    write(site / "index.html", "<p>page</p>");
    write(site / "engine.js", "engine");
    write(site / "engine-net.js", "engine with the link");
    write(site / "game" / "skarnfeld.wasm", "wasm");
    write(site / ".secret", "secret");
    fs::create_directories(site / ".well-known");
    fs::create_directories(site / "game" / ".well-known");
    write(site / ".well-known" / "security.txt", "Contact: mailto:a@b.example");
    write(site / ".well-known" / ".hidden", "hidden");
    write(site / "game" / ".well-known" / "x", "x");
    write(site / "notes.gz", "notes");
    // The copies are written after their files, so they are not older than them and may be sent in
    // their place. Only the copy of engine-net.js is then dated back by an hour.
    write(site / "index.html.gz", "gzip copy");
    write(site / "index.html.br", "brotli copy");
    write(site / "engine-net.js.gz", "stale copy");
    // The copy left by an earlier build: older than its file.
    fs::last_write_time(site / "engine-net.js.gz",
                        fs::last_write_time(site / "engine-net.js") - std::chrono::hours(1));
    write(top / "outside.txt", "outside");
    fs::create_symlink(top / "outside.txt", site / "out");
  }
  // remove_all deletes the symbolic link itself and does not follow it. Tests that start a server
  // declare the folder first, so the server object is destroyed before its files go.
  ~SiteFolder() { fs::remove_all(top); }
  // Replaces whatever the file held. The stream is a temporary, so it is flushed and closed by the
  // end of the statement, and the next line can already read the file or set its time.
  static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  fs::path top, site;
};

// One request target as it stands in the request line, with its query and percent escapes still in
// it, and the file it must lead to.
struct TargetCase {
  const char* target;
  const char* file;  // under the site; nullptr when refused
};

// The climbing targets come plain and escaped, since a check made before decoding would miss the
// second kind: "/%2E%2E%2Foutside.txt" decodes to "/../outside.txt", a file that exists. In
// "/game/../../outside.txt" the first ".." only returns to the site and the second leaves it.
// "/%zz" and "/%2" are broken escapes, and "%00" would end a C string right after "index.html". A
// target must also begin with a slash.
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
    {"/.well-known/security.txt", ".well-known/security.txt"},
    {"/%2ewell-known/security.txt", ".well-known/security.txt"},
    {"/.well-known/.hidden", nullptr},  // hidden names inside it stay refused
    {"/.well-known/../.secret", nullptr},
    {"/game/.well-known/x", nullptr},  // only at the top of the site
    {"/.well-knownx", nullptr},
    {"/index.html.gz", nullptr},  // a copy goes out only as its file's encoding
    {"/index.html.br", nullptr},
    {"/notes.gz", "notes.gz"},  // a file of its own
    {"index.html", nullptr},
    {"", nullptr},
};

TEST(StaticFiles, ATargetNamesAFileInsideTheFolderOrNothing) {
  SiteFolder folder;
  for (const TargetCase& c : targetCases) {
    const std::optional<fs::path> file = fileForTarget(folder.site, c.target);
    if (!c.file) {
      // The message is only evaluated when the check fails, which is when the optional holds a
      // path, so reading it here does not touch an empty one.
      EXPECT_FALSE(file) << c.target << " gave " << file->string();
      continue;
    }
    // An ASSERT, because the next line dereferences the optional. It ends the whole test, so the
    // rows after a failing one are not tried.
    ASSERT_TRUE(file) << c.target;
    // The expected path is made canonical as well, since the temporary folder may itself be
    // reached through a link and the two spellings would then differ.
    EXPECT_EQ(*file, fs::canonical(folder.site / c.file)) << c.target;
  }
}

TEST(StaticFiles, ASiteWithoutTheLinkedEngineSendsItsOwn) {
  SiteFolder folder;
  // The .gz copy of the removed file stays behind, so this also checks that a lone copy does not
  // make "/engine.js" turn to the linked engine.
  fs::remove(folder.site / "engine-net.js");
  const std::optional<fs::path> file = fileForTarget(folder.site, "/engine.js");
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, fs::canonical(folder.site / "engine.js"));
}

// The type comes from the name alone: none of these paths is created, and a folder in front of the
// name changes nothing. An extension that is not known, as in the .SGF row, falls back to plain
// bytes.
TEST(StaticFiles, MediaTypesByExtension) {
  EXPECT_EQ(mediaType("a/skarnfeld.wasm"), "application/wasm");
  EXPECT_EQ(mediaType("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(mediaType("game.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mediaType("WORLD.SGF"), "application/octet-stream");
  // Every kind of file the web build writes into its site.
  const std::pair<const char*, const char*> site[] = {
      {"style.css", "text/css; charset=utf-8"},
      {"manifest.webmanifest", "application/manifest+json"},
      {"icon-192.png", "image/png"},
      {"sw.js", "text/javascript; charset=utf-8"},
      {"engine-net.wasm", "application/wasm"},
      {"module.mjs", "text/javascript; charset=utf-8"},
      {"a.json", "application/json"},
      {"a.svg", "image/svg+xml"},
      {"favicon.ico", "image/x-icon"},
      {".well-known/security.txt", "text/plain; charset=utf-8"},
  };
  for (const auto& [file, type] : site) EXPECT_EQ(mediaType(file), type) << file;
}

// A weight of zero takes an encoding out of the list, and another weight keeps it: "q=0.01" stays
// although it starts like a zero, while "Q=0.000" goes. Names come back in lower case and in the
// header's order, and empty items are skipped. "*" is passed on as it is; what it selects is
// decided when a file is served.
TEST(StaticFiles, AcceptEncodingIsReadWithItsWeights) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"gzip, deflate, br", {"gzip", "deflate", "br"}},
      {"br;q=0, gzip;q=0.5", {"gzip"}},
      {"BR ; Q=0.000,GZIP", {"gzip"}},
      {"br;q=0.01", {"br"}},
      {"*", {"*"}},
      {"", {}},
      {" , ,", {}},
  };
  for (const auto& [header, accepted] : cases) {
    EXPECT_EQ(acceptedEncodings(header), accepted) << header;
  }
}

TEST(StaticFiles, HttpDatesInTheirFixedFormOnly) {
  EXPECT_EQ(httpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), std::optional<std::time_t>(784111777));
  // A round trip, so that writing and reading are checked against each other for a second time.
  EXPECT_EQ(parseHttpDate(httpDate(1798761600)), std::optional<std::time_t>(1798761600));
  // The first two are older date forms of HTTP, which are refused too. The others each spoil one
  // thing in the accepted form: the zone, the month, the day, the hour, a digit, or the whole text
  // by being empty.
  for (const char* wrong : {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
                            "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 06 Xyz 1994 08:49:37 GMT",
                            "Sun, 36 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 28:49:37 GMT",
                            "Sun, 0x Nov 1994 08:49:37 GMT", ""}) {
    EXPECT_FALSE(parseHttpDate(wrong)) << wrong;
  }
}

TEST(StaticFiles, ARangeHeaderAsksForOnePartOrTheWhole) {
  using Kind = ByteRange::Kind;
  // The bounds count from zero and include the last byte. They are compared only for a part; in
  // the other rows the zeros are fillers.
  struct Case {
    const char* header;
    Kind kind;
    std::uintmax_t first, last;
  };
  // All rows are read against a file of 10 bytes, offsets 0 to 9. "bytes=-3" means the last three,
  // 10 - 3 = 7 up to 9, and "bytes=-30" is cut to start at 0, as "bytes=5-500" is cut to end at 9.
  // "bytes=10-" starts just past the end and "bytes=-0" asks for no bytes, so neither can be met.
  // A header that is malformed, reversed or names several ranges is ignored, and the whole file is
  // due.
  const Case cases[] = {
      {"bytes=0-3", Kind::part, 0, 3},         {"bytes=2-", Kind::part, 2, 9},
      {"bytes=-3", Kind::part, 7, 9},          {"bytes=-30", Kind::part, 0, 9},
      {"bytes=5-500", Kind::part, 5, 9},       {"bytes = 1-1", Kind::whole, 0, 0},
      {"bytes=9-9", Kind::part, 9, 9},         {"bytes=10-", Kind::unsatisfiable, 0, 0},
      {"bytes=-0", Kind::unsatisfiable, 0, 0}, {"bytes=0-1,4-5", Kind::whole, 0, 0},
      {"bytes=3-2", Kind::whole, 0, 0},        {"lines=0-3", Kind::whole, 0, 0},
      {"bytes=a-3", Kind::whole, 0, 0},        {"", Kind::whole, 0, 0},
  };
  for (const Case& c : cases) {
    const ByteRange range = byteRange(c.header, 10);
    EXPECT_EQ(range.kind, c.kind) << c.header;
    if (c.kind != Kind::part) continue;
    EXPECT_EQ(range.first, c.first) << c.header;
    EXPECT_EQ(range.last, c.last) << c.header;
  }
  // With a size of 0 even offset 0 lies past the end, so the range that otherwise means the whole
  // file cannot be met.
  EXPECT_EQ(byteRange("bytes=0-", 0).kind, Kind::unsatisfiable) << "nothing in an empty file";
}

HttpResponse request(unsigned short port, http::verb verb, const std::string& target,
                     const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  return httpRequest(port, verb, target, headers);
}

// Beast gives an empty value for a field that is not there, so comparing with "" in the tests
// below checks that the header is absent.
std::string header(const HttpResponse& response, http::field name) {
  return std::string(response[name]);
}

TEST(StaticFiles, TheServerServesThePageAndNothingBesideIt) {
  SiteFolder folder;
  ServerProcess server({"--web", folder.site.string()});
  const auto page = request(server.port(), http::verb::get, "/?server=ws://x");
  EXPECT_EQ(page.result(), http::status::ok);
  EXPECT_EQ(page.body(), "<p>page</p>");
  EXPECT_EQ(page[http::field::content_type], "text/html; charset=utf-8");
  // A HEAD reply has no body but still states the length a GET would send: 4 for the text "wasm".
  const auto head = request(server.port(), http::verb::head, "/game/skarnfeld.wasm");
  EXPECT_EQ(head.result(), http::status::ok);
  EXPECT_EQ(head[http::field::content_length], "4");
  EXPECT_EQ(head[http::field::content_type], "application/wasm");
  // A target that fileForTarget refuses is answered with 404, whether its dots are escaped or
  // plain.
  EXPECT_EQ(request(server.port(), http::verb::get, "/%2e%2e/outside.txt").result(),
            http::status::not_found);
  EXPECT_EQ(request(server.port(), http::verb::get, "/../outside.txt").result(),
            http::status::not_found);
  EXPECT_EQ(request(server.port(), http::verb::post, "/").result(),
            http::status::method_not_allowed);
}

TEST(StaticFiles, EachFileGoesOutInTheEncodingTheRequestAcceptsWithItsOwnType) {
  SiteFolder folder;
  ServerProcess server({"--web", folder.site.string()});
  struct Case {
    const char* target;
    const char* acceptEncoding;
    const char* encoding;  // empty for the file as it is
    const char* body;
  };
  // The server's own preference decides between accepted encodings: br wins in the first row
  // although it is named last, and "*" also gets br. A copy is passed over when its weight is zero
  // or when it is older than its file.
  const Case cases[] = {
      {"/", "gzip, deflate, br", "br", "brotli copy"},
      {"/index.html", "gzip", "gzip", "gzip copy"},
      {"/index.html", "br;q=0, gzip;q=0.8", "gzip", "gzip copy"},
      {"/index.html", "*", "br", "brotli copy"},
      {"/index.html", "", "", "<p>page</p>"},
      {"/index.html", "br;q=0, identity", "", "<p>page</p>"},
      {"/engine.js", "gzip", "", "engine with the link"},  // its copy is older than itself
  };
  std::set<std::string> tags;
  for (const Case& c : cases) {
    const auto got =
        request(server.port(), http::verb::get, c.target, {{"Accept-Encoding", c.acceptEncoding}});
    const std::string what = std::string(c.target) + " for " + c.acceptEncoding;
    EXPECT_EQ(got.result(), http::status::ok) << what;
    EXPECT_EQ(got.body(), c.body) << what;
    EXPECT_EQ(header(got, http::field::content_encoding), c.encoding) << what;
    // The type must be that of the file and not of its compressed copy. The path "/" has an empty
    // filename, so its type is looked up under index.html.
    EXPECT_EQ(header(got, http::field::content_type),
              mediaType(fs::path(c.target).filename() == "" ? "index.html" : c.target))
        << what;
    // Vary is expected on the plain replies too: a cache that stored one without it could hand it
    // to a client whose Accept-Encoding would have brought a copy.
    EXPECT_EQ(header(got, http::field::vary), "Accept-Encoding") << what;
    EXPECT_EQ(header(got, http::field::cache_control), "no-cache") << what;
    EXPECT_EQ(header(got, http::field::content_length), std::to_string(got.body().size())) << what;
    // The key joins target, encoding and tag, with a space before the tag. Neither targets nor
    // encodings contain a space, so the first one found below marks where the tag begins.
    tags.insert(std::string(c.target) + c.encoding + " " + header(got, http::field::etag));
  }
  // One tag a file and encoding: the copies' tags are their own.
  std::set<std::string> distinct;
  for (const std::string& tag : tags) distinct.insert(tag.substr(tag.find(' ') + 1));
  // The four are index.html as br, as gzip and as it is, and engine-net.js as it is. "/" and
  // "/index.html" must share their br tag, and a repeated request must get the same tag again, or
  // the count would be higher.
  EXPECT_EQ(distinct.size(), 4u);
  for (const char* copy : {"/index.html.gz", "/index.html.br"}) {
    EXPECT_EQ(request(server.port(), http::verb::get, copy).result(), http::status::not_found)
        << copy;
  }
  const auto known = request(server.port(), http::verb::get, "/.well-known/security.txt");
  EXPECT_EQ(known.result(), http::status::ok);
  EXPECT_EQ(header(known, http::field::content_type), "text/plain; charset=utf-8");
  EXPECT_EQ(request(server.port(), http::verb::get, "/.secret").result(), http::status::not_found);
}

TEST(StaticFiles, ABrowsersCopyThatIsStillTheFileIsAnswered304) {
  SiteFolder folder;
  ServerProcess server({"--web", folder.site.string()});
  const auto first = request(server.port(), http::verb::get, "/index.html");
  const std::string tag = header(first, http::field::etag);
  const std::string modified = header(first, http::field::last_modified);
  // The rows below are built from this tag and date, so the test stops here if either is unusable;
  // the date is dereferenced a few lines on.
  ASSERT_FALSE(tag.empty());
  ASSERT_TRUE(parseHttpDate(modified)) << modified;
  const auto brotli =
      request(server.port(), http::verb::get, "/index.html", {{"Accept-Encoding", "br"}});
  const std::string brotliTag = header(brotli, http::field::etag);
  // HTTP dates carry whole seconds, so one second is the smallest step that makes the browser's
  // copy older than the file.
  const std::string earlier = httpDate(*parseHttpDate(modified) - 1);
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    http::status status;
  };
  // A tag matches anywhere in the list and also with the weak prefix W/. When If-None-Match is
  // present it alone decides: "other" brings the file again even though the date beside it would
  // give a 304. A date that cannot be read is ignored. The brotli tag counts only when the request
  // would also be answered with the brotli copy.
  const Case cases[] = {
      {{{"If-None-Match", tag}}, http::status::not_modified},
      {{{"If-None-Match", "\"other\", W/" + tag}}, http::status::not_modified},
      {{{"If-None-Match", "*"}}, http::status::not_modified},
      {{{"If-None-Match", brotliTag}}, http::status::ok},  // the brotli copy is not the file
      {{{"If-None-Match", brotliTag}, {"Accept-Encoding", "br"}}, http::status::not_modified},
      {{{"If-None-Match", "\"other\""}, {"If-Modified-Since", modified}}, http::status::ok},
      {{{"If-Modified-Since", modified}}, http::status::not_modified},
      {{{"If-Modified-Since", earlier}}, http::status::ok},
      {{{"If-Modified-Since", "yesterday"}}, http::status::ok},
  };
  for (const Case& c : cases) {
    const auto got = request(server.port(), http::verb::get, "/index.html", c.headers);
    const std::string what = c.headers[0].first + ": " + c.headers[0].second;
    EXPECT_EQ(got.result(), c.status) << what;
    // A 304 has no body, but it repeats the tag and the caching rule, so the browser can go on
    // using them for the copy it keeps.
    if (c.status == http::status::not_modified) {
      EXPECT_TRUE(got.body().empty()) << what;
      EXPECT_FALSE(header(got, http::field::etag).empty()) << what;
      EXPECT_EQ(header(got, http::field::cache_control), "no-cache") << what;
    }
  }
  // A changed file is sent again.
  SiteFolder::write(folder.site / "index.html", "<p>new page</p>");
  // The rewrite may fall within the same second as the first write, and Last-Modified would then
  // read as before. Moving the time on by 5 seconds makes the change visible in it.
  fs::last_write_time(folder.site / "index.html",
                      fs::last_write_time(folder.site / "index.html") + std::chrono::seconds(5));
  const auto changed = request(server.port(), http::verb::get, "/index.html",
                               {{"If-None-Match", tag}, {"If-Modified-Since", modified}});
  EXPECT_EQ(changed.result(), http::status::ok);
  EXPECT_EQ(changed.body(), "<p>new page</p>");
  EXPECT_NE(header(changed, http::field::etag), tag);
}

TEST(StaticFiles, OneRangeOfAFileIsSentAsAPart) {
  SiteFolder folder;
  // Each byte is the digit of its own offset, so a body shows which range was sent. The file has
  // to be rewritten before the first request, whose tag the If-Range rows reuse.
  SiteFolder::write(folder.site / "game" / "skarnfeld.wasm", "0123456789");
  ServerProcess server({"--web", folder.site.string()});
  const auto whole = request(server.port(), http::verb::get, "/game/skarnfeld.wasm");
  EXPECT_EQ(header(whole, http::field::accept_ranges), "bytes");
  const std::string tag = header(whole, http::field::etag);
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    http::status status;
    const char* body;
    const char* contentRange;
  };
  const Case cases[] = {
      {{{"Range", "bytes=2-4"}}, http::status::partial_content, "234", "bytes 2-4/10"},
      {{{"Range", "bytes=-3"}}, http::status::partial_content, "789", "bytes 7-9/10"},
      {{{"Range", "bytes=8-"}}, http::status::partial_content, "89", "bytes 8-9/10"},
      {{{"Range", "bytes=0-1,5-6"}}, http::status::ok, "0123456789", ""},
      {{{"Range", "bytes=10-"}}, http::status::range_not_satisfiable, "", "bytes */10"},
      {{{"Range", "bytes=2-4"}, {"If-Range", tag}},
       http::status::partial_content,
       "234",
       "bytes 2-4/10"},
      {{{"Range", "bytes=2-4"}, {"If-Range", "\"older\""}}, http::status::ok, "0123456789", ""},
  };
  for (const Case& c : cases) {
    const auto got = request(server.port(), http::verb::get, "/game/skarnfeld.wasm", c.headers);
    // The last header names the row, since the If-Range rows share the same Range and differ only
    // there.
    const std::string what = c.headers.back().first + ": " + c.headers.back().second;
    EXPECT_EQ(got.result(), c.status) << what;
    EXPECT_EQ(got.body(), c.body) << what;
    EXPECT_EQ(header(got, http::field::content_range), c.contentRange) << what;
    EXPECT_EQ(header(got, http::field::content_type), "application/wasm") << what;
  }
}

}  // namespace
