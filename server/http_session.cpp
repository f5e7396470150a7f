#include "server/http_session.h"

#include <boost/beast/websocket.hpp>
#include <chrono>

#include "server/static_files.h"
#include "server/websocket_session.h"

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr auto requestDeadline = std::chrono::seconds(10);

http::message_generator textResponse(http::status status, const std::string& text, unsigned version,
                                     bool keepAlive) {
  http::response<http::string_body> response{status, version};
  response.set(http::field::server, "skarnfeld-server");
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.keep_alive(keepAlive);
  response.body() = text + "\n";
  response.prepare_payload();
  return response;
}

// The page's settings, made from --public-url.
http::message_generator settingsResponse(const std::string& settings, http::verb method,
                                         unsigned version, bool keepAlive) {
  http::response<http::string_body> response{http::status::ok, version};
  response.set(http::field::server, "skarnfeld-server");
  response.set(http::field::content_type, "application/json");
  response.set(http::field::cache_control, "no-cache");
  response.keep_alive(keepAlive);
  response.body() = settings;
  response.prepare_payload();
  if (method == http::verb::head) response.body().clear();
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
                         const std::optional<std::string>& settings,
                         std::unique_ptr<AddressLimit::Ticket> ticket)
    : stream_(std::move(socket)),
      hall_(hall),
      webRoot_(webRoot),
      settings_(settings),
      ticket_(std::move(ticket)) {}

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
  if (settings_ && path == "/settings.json") {
    return answer(settingsResponse(*settings_, request.method(), version, keepAlive), keepAlive);
  }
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
