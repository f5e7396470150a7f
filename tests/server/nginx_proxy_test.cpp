// The nginx example of docs/server.md, taken from the document as it stands, run with
// Debian's nginx in front of the real server: a round of a war through wss://.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "protocol/codec.h"
#include "tests/server/server_process.h"
#include "tests/server/war_plans.h"

namespace {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace net = boost::asio;
namespace ssl = net::ssl;
using namespace std::chrono_literals;

constexpr const char* nginxProgram = "/usr/sbin/nginx";

std::string fileText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example's server block, made to listen on `port` with the test's certificate and
// folder, passing /ws on to the server's port.
std::string exampleServerBlock(const fs::path& folder, unsigned short port,
                               unsigned short serverPort) {
  const std::string doc = fileText(SKARNFELD_SOURCE_DIR "/docs/server.md");
  const size_t start = doc.find("```nginx\n");
  const size_t end = doc.find("\n```", start + 1);
  if (start == std::string::npos || end == std::string::npos) return "";
  std::string block = doc.substr(start + 9, end - start - 9);
  const std::pair<std::string, std::string> changes[] = {
      {"listen 443 ssl;", "listen 127.0.0.1:" + std::to_string(port) + " ssl;"},
      {"listen [::]:443 ssl;", ""},
      {"/etc/ssl/certs/skarnfeld.pem", (folder / "cert.pem").string()},
      {"/etc/ssl/private/skarnfeld.key", (folder / "key.pem").string()},
      {"/var/www/skarnfeld", (folder / "site").string()},
      {"http://127.0.0.1:8765", "http://127.0.0.1:" + std::to_string(serverPort)},
  };
  for (const auto& [from, to] : changes) {
    const size_t at = block.find(from);
    if (at == std::string::npos) return "";
    block.replace(at, from.size(), to);
  }
  return block;
}

unsigned short freePort() {
  net::io_context io;
  net::ip::tcp::acceptor acceptor(io, {net::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

// nginx in the foreground in a folder of its own, stopped by its process id.
class Nginx {
 public:
  Nginx(const fs::path& folder, const std::string& serverBlock) {
    fs::create_directories(folder / "temp");
    std::ofstream(folder / "nginx.conf")
        << (geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nworker_processes 1;\n"
        << "pid " << (folder / "nginx.pid").string() << ";\n"
        << "error_log " << (folder / "error.log").string() << ";\n"
        << "events {}\nhttp {\n  access_log off;\n"
        << "  client_body_temp_path " << (folder / "temp").string() << ";\n"
        << "  proxy_temp_path " << (folder / "temp").string() << ";\n"
        << "  fastcgi_temp_path " << (folder / "temp").string() << ";\n"
        << "  uwsgi_temp_path " << (folder / "temp").string() << ";\n"
        << "  scgi_temp_path " << (folder / "temp").string() << ";\n"
        << serverBlock << "\n}\n";
    pid_ = fork();
    if (pid_ == 0) {
      const std::string prefix = folder.string() + "/", conf = (folder / "nginx.conf").string(),
                        log = (folder / "error.log").string();
      execl(nginxProgram, nginxProgram, "-p", prefix.c_str(), "-c", conf.c_str(), "-e", log.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Nginx() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

// One player over wss://, each read with a deadline.
class WssClient {
 public:
  WssClient(ssl::context& tls, unsigned short port) : ws_(io_, tls) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    for (;;) {
      boost::system::error_code error;
      beast::get_lowest_layer(ws_).socket().connect({net::ip::make_address("127.0.0.1"), port},
                                                    error);
      if (!error) break;
      beast::get_lowest_layer(ws_).socket().close();
      if (std::chrono::steady_clock::now() > deadline) throw boost::system::system_error(error);
      std::this_thread::sleep_for(50ms);
    }
    ws_.next_layer().handshake(ssl::stream_base::client);
    ws_.handshake("127.0.0.1:" + std::to_string(port), "/ws");
  }
  void send(const protocol::ClientMessage& message) {
    ws_.write(net::buffer(protocol::encode(message)));
  }
  std::string receiveText() {
    bool done = false;
    beast::error_code failure;
    ws_.async_read(buffer_, [&](beast::error_code error, std::size_t) {
      done = true;
      failure = error;
    });
    io_.restart();
    io_.run_for(30s);
    if (!done || failure) return "";
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    return text;
  }
  template <class Message>
  Message expect() {
    const std::string text = receiveText();
    protocol::Decoded<protocol::ServerMessage> decoded = protocol::decodeServerMessage(text);
    const Message* wanted = decoded.message ? std::get_if<Message>(&*decoded.message) : nullptr;
    if (!wanted) ADD_FAILURE() << "unexpected: " << text;
    return wanted ? *wanted : Message{};
  }

 private:
  net::io_context io_;
  beast::websocket::stream<ssl::stream<beast::tcp_stream>> ws_;
  beast::flat_buffer buffer_;
};

TEST(NginxProxy, TheDocumentedExampleCarriesAWarOverWss) {
  if (!fs::exists(nginxProgram)) GTEST_SKIP() << "Debian's nginx is not installed";
  ServerProcess server;
  std::string pattern = (fs::temp_directory_path() / "skarnfeld-nginx-XXXXXX").string();
  const fs::path folder = mkdtemp(pattern.data());
  fs::create_directories(folder / "site");
  const std::string makeCertificate =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
      (folder / "key.pem").string() + "' -out '" + (folder / "cert.pem").string() +
      "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(makeCertificate.c_str()), 0);
  const unsigned short port = freePort();
  const std::string block = exampleServerBlock(folder, port, server.port());
  ASSERT_FALSE(block.empty()) << "docs/server.md holds the example as the test knows it";
  {
    Nginx nginx(folder, block);
    ssl::context tls(ssl::context::tls_client);
    tls.load_verify_file((folder / "cert.pem").string());
    tls.set_verify_mode(ssl::verify_peer);
    WssClient nato(tls, port), wto(tls, port);
    nato.send(protocol::Create{});
    const protocol::Seated seated = nato.expect<protocol::Seated>();
    nato.expect<protocol::Presence>();
    wto.send(protocol::Join{seated.room});
    EXPECT_EQ(wto.expect<protocol::Seated>().seat, 2);
    wto.expect<protocol::Presence>();
    nato.expect<protocol::Presence>();
    const protocol::PlanBody natoPlan = screenPlan(1, {}, 0), wtoPlan = screenPlan(2, {}, 1);
    nato.send(protocol::Plan{1, 1, natoPlan});
    nato.expect<protocol::PlanAccepted>();
    wto.expect<protocol::OpponentPlanned>();
    wto.send(protocol::Plan{1, 1, wtoPlan});
    wto.expect<protocol::PlanAccepted>();
    nato.expect<protocol::OpponentPlanned>();
    const protocol::Reveal reveal = nato.expect<protocol::Reveal>();
    EXPECT_EQ(wto.expect<protocol::Reveal>(), reveal);
    EXPECT_EQ(reveal.deaths, expectedDeaths({}, natoPlan, wtoPlan));
  }
  fs::remove_all(folder);
}

}  // namespace
