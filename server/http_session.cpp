#include "server/http_session.h"

#include <boost/beast/websocket.hpp>
#include <chrono>

#include "server/health.h"
#include "server/static_files.h"
#include "server/websocket_session.h"

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr auto requestDeadline = std::chrono::seconds(10);
// A part that has not answered the health check by then is taken as down.
constexpr auto healthDeadline = std::chrono::milliseconds(1500);

http::message_generator textResponse(http::status status, const std::string& text, unsigned version,
                                     bool keepAlive, const char* caching = nullptr) {
  http::response<http::string_body> response{status, version};
  response.set(http::field::server, "skarnfeld-server");
  if (caching) response.set(http::field::cache_control, caching);
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.keep_alive(keepAlive);
  response.body() = text + "\n";
  response.prepare_payload();
  return response;
}

http::message_generator fileResponse(const http::request<http::empty_body>& request,
                                     const std::filesystem::path& file) {
  http::file_body::value_type body;
  beast::error_code error;
  body.open(file.c_str(), beast::file_mode::scan, error);
  if (error) {
    return textResponse(http::status::not_found, "Not found.", request.version(),
                        request.keep_alive());
  }
  const auto size = body.size();
  const auto headers = [&](auto& response) {
    response.set(http::field::server, "skarnfeld-server");
    response.set(http::field::content_type, mediaType(file));
    response.set("X-Content-Type-Options", "nosniff");
    response.content_length(size);
    response.keep_alive(request.keep_alive());
  };
  if (request.method() == http::verb::head) {
    http::response<http::empty_body> response{http::status::ok, request.version()};
    headers(response);
    return response;
  }
  http::response<http::file_body> response{std::piecewise_construct,
                                           std::make_tuple(std::move(body)),
                                           std::make_tuple(http::status::ok, request.version())};
  headers(response);
  return response;
}

}  // namespace

HttpSession::HttpSession(boost::asio::ip::tcp::socket&& socket, Hall& hall,
                         const std::optional<std::filesystem::path>& webRoot,
                         std::unique_ptr<AddressLimit::Ticket> ticket)
    : stream_(std::move(socket)), hall_(hall), webRoot_(webRoot), ticket_(std::move(ticket)) {}

void HttpSession::run() {
  read();
}

void HttpSession::read() {
  parser_.emplace();
  parser_->header_limit(8 * 1024);
  parser_->body_limit(0);
  stream_.expires_after(requestDeadline);
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->onRead(error); });
}

void HttpSession::onRead(beast::error_code error) {
  if (error) {
    beast::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    return;
  }
  http::request<http::empty_body> request = parser_->release();
  const unsigned version = request.version();
  if (!ticket_) {
    return answer(textResponse(http::status::too_many_requests,
                               "Too many connections from this address.", version, false),
                  false);
  }
  const std::string_view target(request.target().data(), request.target().size());
  const std::string_view path = target.substr(0, target.find('?'));
  if (beast::websocket::is_upgrade(request)) {
    if (path != "/ws") {
      return answer(
          textResponse(http::status::not_found, "The game's WebSocket is at /ws.", version, false),
          false);
    }
    std::make_shared<WebSocketSession>(std::move(stream_), hall_, std::move(ticket_))
        ->start(std::move(request));
    return;
  }
  const bool keepAlive = request.keep_alive();
  if (request.method() != http::verb::get && request.method() != http::verb::head) {
    return answer(textResponse(http::status::method_not_allowed, "Only GET and HEAD are served.",
                               version, false),
                  false);
  }
  if (path == "/healthz") return answerHealth(version, keepAlive);
  std::optional<std::filesystem::path> file;
  if (webRoot_) file = fileForTarget(*webRoot_, target);
  if (!file) {
    return answer(textResponse(http::status::not_found,
                               webRoot_ ? "Not found." : "This server serves no page; see /ws.",
                               version, keepAlive),
                  keepAlive);
  }
  answer(fileResponse(request, *file), keepAlive);
}

void HttpSession::answerHealth(unsigned version, bool keepAlive) {
  serverHealth().check(
      stream_.get_executor(), healthDeadline,
      [self = shared_from_this(), version, keepAlive](std::vector<std::string> problems) {
        std::string text = "ok";
        for (size_t k = 0; k < problems.size(); ++k) text = (k ? text + "; " : "") + problems[k];
        http::message_generator response =
            textResponse(problems.empty() ? http::status::ok : http::status::service_unavailable,
                         text, version, keepAlive, "no-store");
        self->answer(std::move(response), keepAlive);
      });
}

void HttpSession::answer(http::message_generator response, bool keepAlive) {
  stream_.expires_after(std::chrono::seconds(60));
  beast::async_write(stream_, std::move(response),
                     [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
                       if (error) return;
                       if (keepAlive) return self->read();
                       beast::error_code ignored;
                       self->stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send,
                                                       ignored);
                     });
}
