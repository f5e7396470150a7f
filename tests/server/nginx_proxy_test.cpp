// The nginx example of docs/server.md, taken from the document as it stands, run with
// Debian's nginx in front of the real server: the page's files with their types, and a
// round of a war through wss://.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "protocol/codec.h"
#include "tests/server/nginx_process.h"
#include "tests/server/server_process.h"
#include "tests/server/war_plans.h"

namespace {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace net = boost::asio;
namespace ssl = net::ssl;
using namespace std::chrono_literals;

// One player over wss://, each read with a deadline.
class WssClient {
 public:
  // Connects, then does the TLS and WebSocket handshakes, so a constructed client is ready to
  // send. Nginx returns right after its fork, so early attempts may be refused; they are repeated
  // every 50 ms for up to 30 seconds, after which the last error is thrown.
  WssClient(ssl::context& tls, unsigned short port) : ws_(io_, tls) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    for (;;) {
      boost::system::error_code error;
      beast::get_lowest_layer(ws_).socket().connect({net::ip::make_address("127.0.0.1"), port},
                                                    error);
      if (!error) break;
      // A failed connect leaves the socket open; closing it lets the next attempt begin with a
      // fresh one.
      beast::get_lowest_layer(ws_).socket().close();
      if (std::chrono::steady_clock::now() > deadline) throw boost::system::system_error(error);
      std::this_thread::sleep_for(50ms);
    }
    // TLS comes first because the WebSocket upgrade request travels inside it. Either handshake
    // throws on failure, for example when the certificate does not verify.
    ws_.next_layer().handshake(ssl::stream_base::client);
    ws_.handshake("127.0.0.1:" + std::to_string(port), "/ws");
  }
  void send(const protocol::ClientMessage& message) {
    ws_.write(net::buffer(protocol::encode(message)));
  }
  // Gives the next message as text, or "" when the read fails or 30 seconds pass. The read is
  // asynchronous only so that run_for can bound it; to the caller it blocks.
  std::string receiveText() {
    bool done = false;
    beast::error_code failure;
    ws_.async_read(buffer_, [&](beast::error_code error, std::size_t) {
      done = true;
      failure = error;
    });
    // The context counts as stopped once an earlier run has finished its work; without restart,
    // run_for would return at once on the second message.
    io_.restart();
    io_.run_for(30s);
    if (!done || failure) return "";
    std::string text = beast::buffers_to_string(buffer_.data());
    // async_read appends to the buffer, so a message left in it would be glued to the front of the
    // next.
    buffer_.consume(buffer_.size());
    return text;
  }
  // Takes exactly one message and checks its type. A wrong type, a timeout or an undecodable text
  // records a failure and yields a default Message, so the test goes on and may report follow-up
  // failures.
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

// The status and Content-Type of one file fetched over https.
std::pair<unsigned, std::string> fetched(ssl::context& tls, unsigned short port,
                                         const std::string& target) {
  net::io_context io;
  beast::ssl_stream<beast::tcp_stream> stream(io, tls);
  beast::get_lowest_layer(stream).expires_after(10s);
  beast::get_lowest_layer(stream).connect({net::ip::make_address("127.0.0.1"), port});
  stream.handshake(ssl::stream_base::client);
  // The 11 is Beast's way of writing HTTP/1.1, a version that requires the Host header set below.
  beast::http::request<beast::http::empty_body> request(beast::http::verb::get, target, 11);
  request.set(beast::http::field::host, "127.0.0.1:" + std::to_string(port));
  beast::http::write(stream, request);
  beast::flat_buffer buffer;
  beast::http::response<beast::http::string_body> response;
  beast::http::read(stream, buffer, response);
  return {response.result_int(), std::string(response[beast::http::field::content_type])};
}

// The page's own files, and stand-ins of the engine that tools/build/web/build makes.
void fillSite(const fs::path& site) {
  // Has to run before nginx is asked for files. The copied names are flat: each entry lands
  // directly in the site folder under its own file name.
  fs::create_directories(site);
  for (const auto& entry : fs::directory_iterator(SKARNFELD_SOURCE_DIR "/host/web/site"))
    fs::copy_file(entry.path(), site / entry.path().filename());
  std::ofstream(site / "engine.js") << "'use strict';\n";
  // The length is given because the bytes contain nulls; streaming the literal as text would stop
  // at the first one and write nothing.
  std::ofstream(site / "engine.wasm", std::ios::binary).write("\0asm\1\0\0\0", 8);
}

TEST(NginxProxy, TheDocumentedExampleServesThePageAndCarriesAWarOverWss) {
  // Skipping comes first, so a machine without nginx starts no server and leaves no folder behind.
  if (!fs::exists(nginxProgram)) GTEST_SKIP() << "Debian's nginx is not installed";
  ServerProcess server;
  // mkdtemp writes the chosen name over the six X characters in place, so the pattern has to be a
  // modifiable string.
  std::string pattern = (fs::temp_directory_path() / "skarnfeld-nginx-XXXXXX").string();
  const fs::path folder = mkdtemp(pattern.data());
  fillSite(folder / "site");
  const std::string makeCertificate =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
      (folder / "key.pem").string() + "' -out '" + (folder / "cert.pem").string() +
      "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(makeCertificate.c_str()), 0);
  const unsigned short port = freePort();
  const std::string block = exampleServerBlock(folder, port, server.port());
  ASSERT_FALSE(block.empty()) << "docs/server.md holds the example as the test knows it";
  {
    // The inner scope ends the clients first and nginx next, before the folder is removed. The
    // server was declared outside it and so outlives the proxy that passes connections to it.
    Nginx nginx(folder, block);
    ssl::context tls(ssl::context::tls_client);
    // The certificate is self-signed, so the client loads the same file as its authority; with
    // verify_peer the handshake would fail without it.
    tls.load_verify_file((folder / "cert.pem").string());
    tls.set_verify_mode(ssl::verify_peer);
    WssClient nato(tls, port), wto(tls, port);
    nato.send(protocol::Create{});
    const protocol::Seated seated = nato.expect<protocol::Seated>();
    // Every expect takes just the next message, so the order here is part of the check. The
    // creator gets a Presence when seated and a second one when the other player joins; leaving
    // either unread would shift all later reads.
    nato.expect<protocol::Presence>();
    wto.send(protocol::Join{seated.room});
    EXPECT_EQ(wto.expect<protocol::Seated>().seat, 2);
    wto.expect<protocol::Presence>();
    nato.expect<protocol::Presence>();
    const protocol::PlanBody natoPlan = screenPlan(1, {}, 0), wtoPlan = screenPlan(2, {}, 1);
    nato.send(protocol::Plan{1, 1, natoPlan});
    // The first plan gives its sender PlanAccepted and the other side OpponentPlanned, but no
    // Reveal yet. The second does the same with the sides swapped, and then both players get the
    // Reveal.
    nato.expect<protocol::PlanAccepted>();
    wto.expect<protocol::OpponentPlanned>();
    wto.send(protocol::Plan{1, 1, wtoPlan});
    wto.expect<protocol::PlanAccepted>();
    nato.expect<protocol::OpponentPlanned>();
    const protocol::Reveal reveal = nato.expect<protocol::Reveal>();
    EXPECT_EQ(wto.expect<protocol::Reveal>(), reveal);
    // The deaths are worked out again from the two plans, so the check does not rest merely on
    // both players having received the same reveal.
    EXPECT_EQ(reveal.deaths, expectedDeaths({}, natoPlan, wtoPlan));

    // A page that goes out as anything but text/html is downloaded, not shown.
    const std::pair<std::string, std::string> files[] = {
        {"/", "text/html"},
        {"/index.html", "text/html"},
        {"/page.js", "application/javascript"},
        {"/friend.js", "application/javascript"},
        {"/style.css", "text/css"},
        {"/engine.js", "application/javascript"},
        {"/engine.wasm", "application/wasm"},
    };
    // Each file is fetched over a connection of its own. The type is compared whole, so even an
    // added charset parameter would fail.
    for (const auto& [target, type] : files) {
      const auto [status, served] = fetched(tls, port, target);
      EXPECT_EQ(status, 200u) << target;
      EXPECT_EQ(served, type) << target;
    }
  }
  fs::remove_all(folder);
}

}  // namespace
