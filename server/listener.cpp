/*
 * Takes in connections one at a time in a loop of callbacks: each accept hands its socket to
 * accepted(), which starts a session or refuses it, and then asks for the next. The loop has two
 * detours, both on the same timer: a short wait after a failed accept, and a longer pause while
 * descriptors run out. Only one accept or one wait is pending at a time, which is why one timer is
 * enough. The callbacks hold a bare `this`, so the Listener must exist for as long as the
 * io_context runs them.
 */
#include "server/listener.h"

#include <memory>
#include <string>

#include "server/http_session.h"
#include "server/log.h"
#include "server/metrics.h"

namespace net = boost::asio;
using net::ip::tcp;

namespace {

constexpr std::string_view tooManyText = "Too many connections from this address.\n";

// The whole answer to an address over its share, sent as its connection is accepted.
const std::string& tooManyAnswer() {
  // Built once and reused for every refusal; the length is taken from the text, so the text can
  // change alone.
  static const std::string answer =
      "HTTP/1.1 429 Too Many Requests\r\nServer: skarnfeld-server\r\n"
      "Content-Type: text/plain; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
      std::to_string(tooManyText.size()) + "\r\n\r\n" + std::string(tooManyText);
  return answer;
}

// Refused before anything of its request is read, so that a half-sent request holds no
// descriptor: the answer goes into the empty send buffer at once, then the socket closes.
void refuseAtOnce(tcp::socket& socket) {
  serverMetrics().limitHit("per_address_connections");
  boost::system::error_code ignored;
  // Keeps the write from blocking the thread that also runs every other connection. Errors are
  // ignored, as the socket closes either way.
  socket.non_blocking(true, ignored);
  socket.write_some(net::buffer(tooManyAnswer()), ignored);
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
}

}  // namespace

Listener::Listener(net::io_context& io, const tcp::endpoint& endpoint, Hall& hall,
                   std::optional<std::filesystem::path> webRoot, AddressLimit& limit)
    : acceptor_(io),
      hall_(hall),
      webRoot_(std::move(webRoot)),
      limit_(limit),
      descriptors_(0, 0),
      pause_(io) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(net::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(net::socket_base::max_listen_connections);
  descriptors_ = DescriptorLimit::ofProcess();
}

void Listener::start() {
  accept();
}

void Listener::accept() {
  acceptor_.async_accept([this](boost::system::error_code error, tcp::socket socket) {
    // The acceptor was closed or the accept cancelled: the loop ends here.
    if (error == net::error::operation_aborted) return;
    if (error) {
      // Descriptors taken by something besides connections: wait a little instead of
      // spinning on the same failure, and say so once.
      if (!std::exchange(failing_, true)) {
        logLine(LogLevel::error, "accept: " + error.message() + "; trying again every 100 ms");
      }
      pause_.expires_after(std::chrono::milliseconds(100));
      pause_.async_wait([this](boost::system::error_code waited) {
        if (!waited) accept();
      });
      return;
    }
    // Lets the next run of failures be logged again.
    failing_ = false;
    accepted(std::move(socket));
    // Asked after accepted() has dealt with the new connection, so that its ticket is counted.
    // When full, no accept is pending until waitForDescriptors() starts one.
    if (!descriptors_.full(limit_.held())) return accept();
    serverMetrics().limitHit("descriptors");
    logLine(LogLevel::warning,
            "accepting paused: " + std::to_string(limit_.held()) +
                " connections open, as many as the process's open-file limit allows while "
                "keeping " +
                std::to_string(DescriptorLimit::headroom) + " descriptors for its play");
    waitForDescriptors();
  });
}

void Listener::accepted(tcp::socket socket) {
  boost::system::error_code ignored;
  const std::string address = socket.remote_endpoint(ignored).address().to_string();
  // No ticket means the address is at its share. Otherwise the ticket travels with the connection
  // and holds the place until it is destroyed.
  std::unique_ptr<AddressLimit::Ticket> ticket = limit_.admit(address);
  if (!ticket) return refuseAtOnce(socket);
  socket.set_option(tcp::no_delay(true), ignored);
  std::make_shared<HttpSession>(std::move(socket), hall_, webRoot_, std::move(ticket))->run();
}

// Looks again every 50 ms, rearming itself until there is room, then returns to the accept loop.
void Listener::waitForDescriptors() {
  pause_.expires_after(std::chrono::milliseconds(50));
  pause_.async_wait([this](boost::system::error_code error) {
    if (error) return;
    if (!descriptors_.roomAgain(limit_.held())) return waitForDescriptors();
    logLine(LogLevel::info,
            "accepting resumed: " + std::to_string(limit_.held()) + " connections open");
    accept();
  });
}
