// Network wars over wss:// between two skarnfeld-headless runners through Debian's nginx
// ending TLS as docs/server.md's example sets it up, in front of the real server: with a
// certificate authority made for the test and trusted with --ca they play, and a
// certificate that fails is refused with the host and the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/server/nginx_process.h"
#include "tests/server/server_process.h"
#include "tests/support/game_folder.h"
#include "tests/wars/headless_client.h"
#include "tests/wars/network_scripts.h"
#include "tests/wars/war_totals.h"

namespace {

namespace fs = std::filesystem;
using namespace network_scripts;

bool openssl(const std::string& arguments) {
  return std::system(("openssl " + arguments + " > /dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// A site's folder for nginx: its certificate for `names` (a subjectAltName, as
// "IP:127.0.0.1,DNS:localhost"), signed by the authority of `authority` (ca.pem, ca.key)
// or by itself when that is empty, and its key.
fs::path siteWithCertificate(const fs::path& folder, const std::string& names,
                             const fs::path& authority) {
  fs::create_directories(folder / "site");
  const std::string key = quoted(folder / "key.pem"), cert = quoted(folder / "cert.pem");
  if (authority.empty()) {
    EXPECT_TRUE(
        openssl("req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=skarnfeld -addext "
                "subjectAltName=" +
                names + " -keyout " + key + " -out " + cert));
    return folder;
  }
  std::ofstream(folder / "names.cnf") << "subjectAltName=" << names << "\n";
  EXPECT_TRUE(openssl("req -newkey rsa:2048 -nodes -subj /CN=skarnfeld -keyout " + key + " -out " +
                      quoted(folder / "request.pem")));
  EXPECT_TRUE(openssl("x509 -req -days 1 -set_serial 2 -in " + quoted(folder / "request.pem") +
                      " -CA " + quoted(authority / "ca.pem") + " -CAkey " +
                      quoted(authority / "ca.key") + " -extfile " + quoted(folder / "names.cnf") +
                      " -out " + cert));
  return folder;
}

class TlsWar : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(nginxProgram)) GTEST_SKIP() << "Debian's nginx is not installed";
    ASSERT_TRUE(
        openssl("req -x509 -newkey rsa:2048 -nodes -days 1 -subj '/CN=Skarnfeld test "
                "authority' -addext basicConstraints=critical,CA:TRUE -addext "
                "keyUsage=critical,keyCertSign,cRLSign -keyout " +
                quoted(scratch.path() / "ca.key") + " -out " + quoted(authority())));
  }
  fs::path authority() const { return scratch.path() / "ca.pem"; }
  // A player's folder with the game's files, under the scratch folder.
  fs::path player(const std::string& name) const {
    const fs::path folder = scratch.path() / name;
    prepareGameFolder(folder);
    return folder;
  }
  std::string nginxBlock(const fs::path& site) const {
    const std::string block = exampleServerBlock(site, port, server.port());
    EXPECT_FALSE(block.empty()) << "docs/server.md holds the example as the test knows it";
    return block;
  }

  GameFolder scratch{GameFolder::empty};
  ServerProcess server;
  unsigned short port = freePort();
};

TEST_F(TlsWar, TwoRunnersPlayOverWssTrustingAPrivateAuthority) {
  const fs::path site =
      siteWithCertificate(scratch.path() / "nginx", "IP:127.0.0.1,DNS:localhost", scratch.path());
  Nginx nginx(site, nginxBlock(site));
  const std::string ca = authority().string(), portText = std::to_string(port);
  // NATO by the page's https:// address under a host name, the WTO by the page's link.
  HeadlessClient natoPlayer(
      {player("nato"), "https://localhost:" + portText, {"--host", "--ca", ca}},
      toTheWar + plan(1) + strike("first") + endAtQuestion + quit, "war");
  const std::string code = natoPlayer.roomCode(30);
  ASSERT_FALSE(code.empty()) << natoPlayer.file("stderr.txt");
  const std::string link = "https://127.0.0.1:" + portText + "/?room=" + code;
  HeadlessClient wtoPlayer(
      {player("wto"), "wss://127.0.0.1:" + portText + "/ws", {"--join", link, "--ca", ca}},
      toTheWar + plan(2) + strike("first") + endedByNato + quit, "war");
  EXPECT_EQ(natoPlayer.finish(120), 0) << natoPlayer.file("stderr.txt");
  EXPECT_EQ(wtoPlayer.finish(120), 0) << wtoPlayer.file("stderr.txt");
  expectSameStrike(natoPlayer, wtoPlayer, "first", 1);
}

TEST_F(TlsWar, ACertificateThatFailsIsRefusedNamingTheHostAndTheReason) {
  struct Case {
    const char* name;   // also its folders' (nginx takes no spaces in paths)
    std::string names;  // the certificate's
    bool signedByAuthority, trusted;
    std::string host, reason;
  };
  const Case cases[] = {
      {"self-signed", "IP:127.0.0.1", false, true, "127.0.0.1", "self-signed certificate"},
      {"another-host", "DNS:elsewhere.example", true, true, "localhost", "hostname mismatch"},
      {"another-address", "IP:127.0.0.2", true, true, "127.0.0.1", "IP address mismatch"},
      {"authority-not-trusted", "IP:127.0.0.1", true, false, "127.0.0.1",
       "unable to get local issuer certificate"},
  };
  for (const Case& c : cases) {
    const fs::path site = siteWithCertificate(scratch.path() / c.name, c.names,
                                              c.signedByAuthority ? scratch.path() : fs::path());
    Nginx nginx(site, nginxBlock(site));
    std::vector<std::string> seat = {"--host"};
    if (c.trusted) seat.insert(seat.end(), {"--ca", authority().string()});
    HeadlessClient refused({player(std::string("player-") + c.name),
                            "wss://" + c.host + ":" + std::to_string(port) + "/ws", seat},
                           toTheWar + quit, "refused");
    EXPECT_EQ(refused.finish(60), 5) << c.name;
    EXPECT_EQ(refused.file("stderr.txt"), "skarnfeld-headless: the certificate of " + c.host +
                                              " is refused: " + c.reason + "\n")
        << c.name;
    EXPECT_EQ(refused.file("stdout.txt"), "") << c.name << ": no room is made";
  }
}

}  // namespace
