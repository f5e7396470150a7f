/*
 * Serves one TCP connection's HTTP requests, one after another, until it closes or becomes a
 * WebSocket. read() waits for a request, onRead() picks the reply by path and method, and answer()
 * writes it and then either calls read() again or ends the sending side. Each pending operation
 * holds a shared_ptr to the session, so the session lives exactly as long as something is still to
 * happen on it. The helpers in the unnamed namespace only build responses and never touch the
 * stream. The keepAlive passed to answer() has to agree with the one set in the response, since
 * one steers this side and the other tells the client.
 */
#include "server/http_session.h"

#include <boost/beast/websocket.hpp>
#include <chrono>
#include <fstream>

#include "server/health.h"
#include "server/metrics.h"
#include "server/static_files.h"
#include "server/websocket_session.h"

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// Covers the wait for a request as well as its reading, so a kept-alive connection that stays
// quiet this long is closed too.
constexpr auto requestDeadline = std::chrono::seconds(10);
// A part that has not answered the health check by then is taken as down.
constexpr auto healthDeadline = std::chrono::milliseconds(1500);

// With `caching` null no Cache-Control field is sent. The text gets a newline, which counts in the
// length: "ok" goes out as 3 bytes.
http::response<http::string_body> textResponse(http::status status, const std::string& text,
                                               unsigned version, bool keepAlive,
                                               const char* caching = nullptr) {
  http::response<http::string_body> response{status, version};
  response.set(http::field::server, "skarnfeld-server");
  if (caching) response.set(http::field::cache_control, caching);
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.keep_alive(keepAlive);
  response.body() = text + "\n";
  // Sets Content-Length from the body, so it must come after the body is filled.
  response.prepare_payload();
  return response;
}

// An absent field gives an empty view. The view points into the request, so it must not outlive
// it.
std::string_view field(const http::request<http::empty_body>& request, http::field name) {
  const auto value = request[name];
  return {value.data(), value.size()};
}

// The bytes first..last of the file; empty when it cannot be read.
std::string partOf(const std::filesystem::path& file, std::uintmax_t first, std::uintmax_t last) {
  // Both ends are included: 100..199 makes a buffer of 100 bytes.
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<size_t>(last - first + 1), '\0');
  in.seekg(static_cast<std::streamoff>(first));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A read that comes up short sets the fail bit as well, so a file that has shrunk gives nothing
  // rather than a part padded with zeros.
  if (!in) bytes.clear();
  return bytes;
}

// The file, or its precompressed copy that the request accepts, or 304 when the browser's
// copy is still the file's, or the one range of bytes it asks for. Nothing of the site is
// named after its content, so every file is revalidated before each use (no-cache).
http::message_generator fileResponse(const http::request<http::empty_body>& request,
                                     const std::filesystem::path& file) {
  // From here on the size, tag and date are those of the representation chosen, so ranges count
  // bytes of the compressed copy when that is what goes out.
  const std::optional<Representation> sent =
      representationOf(file, field(request, http::field::accept_encoding));
  if (!sent) {
    return textResponse(http::status::not_found, "Not found.", request.version(),
                        request.keep_alive());
  }
  const std::string modified = httpDate(sent->modified);
  // Generic because the responses below differ in body type. The media type comes from `file`, not
  // from the path sent, so a compressed copy keeps the type of the original; Vary keeps caches
  // from giving it to a browser that does not accept its encoding.
  const auto headers = [&](auto& response) {
    response.set(http::field::server, "skarnfeld-server");
    response.set(http::field::content_type, mediaType(file));
    response.set("X-Content-Type-Options", "nosniff");
    response.set(http::field::cache_control, "no-cache");
    response.set(http::field::vary, "Accept-Encoding");
    response.set(http::field::etag, sent->etag);
    response.set(http::field::last_modified, modified);
    response.set(http::field::accept_ranges, "bytes");
    if (!sent->encoding.empty()) response.set(http::field::content_encoding, sent->encoding);
    response.keep_alive(request.keep_alive());
  };
  // Comes before the range, so a browser whose copy is current gets 304 even when it asked for a
  // part.
  if (notModified(*sent, field(request, http::field::if_none_match),
                  field(request, http::field::if_modified_since))) {
    http::response<http::empty_body> response{http::status::not_modified, request.version()};
    headers(response);
    return response;
  }
  // A range of a file that has changed since the browser's part of it would not fit: the
  // whole file goes out instead.
  const std::string_view ifRange = field(request, http::field::if_range);
  // If-Range has to equal the tag or the date text exactly; a different date, even a later one,
  // drops the range. Without If-Range the range is taken as asked.
  const ByteRange range = ifRange.empty() || ifRange == sent->etag || ifRange == modified
                              ? byteRange(field(request, http::field::range), sent->size)
                              : ByteRange{};
  if (range.kind == ByteRange::Kind::unsatisfiable) {
    http::response<http::empty_body> response{http::status::range_not_satisfiable,
                                              request.version()};
    headers(response);
    response.set(http::field::content_range, "bytes */" + std::to_string(sent->size));
    response.content_length(0);
    return response;
  }
  if (range.kind == ByteRange::Kind::part) {
    http::response<http::string_body> response{http::status::partial_content, request.version()};
    headers(response);
    // For bytes 100 to 199 of 1000 this reads "bytes 100-199/1000".
    response.set(http::field::content_range, "bytes " + std::to_string(range.first) + "-" +
                                                 std::to_string(range.last) + "/" +
                                                 std::to_string(sent->size));
    // HEAD skips the disk read and leaves the body empty.
    if (request.method() == http::verb::get) {
      response.body() = partOf(sent->path, range.first, range.last);
      // A satisfiable part has at least one byte, so an empty body can only mean that the read
      // failed.
      if (response.body().empty()) {
        return textResponse(http::status::not_found, "Not found.", request.version(),
                            request.keep_alive());
      }
    }
    // Computed from the range and not from the body, which is empty for HEAD: 199 - 100 + 1 = 100
    // either way.
    response.content_length(range.last - range.first + 1);
    return response;
  }
  // Opened before HEAD is told apart from GET, so that both report the same size, or the same 404
  // when the file cannot be opened.
  http::file_body::value_type body;
  beast::error_code error;
  body.open(sent->path.c_str(), beast::file_mode::scan, error);
  if (error) {
    return textResponse(http::status::not_found, "Not found.", request.version(),
                        request.keep_alive());
  }
  // Taken now because the body is moved into the response below.
  const auto size = body.size();
  if (request.method() == http::verb::head) {
    http::response<http::empty_body> response{http::status::ok, request.version()};
    headers(response);
    response.content_length(size);
    return response;
  }
  // The body is move-constructed in place: it owns the open file, which is then read piece by
  // piece as the response is written.
  http::response<http::file_body> response{std::piecewise_construct,
                                           std::make_tuple(std::move(body)),
                                           std::make_tuple(http::status::ok, request.version())};
  headers(response);
  response.content_length(size);
  return response;
}

// The server's counts in Prometheus's text format, never cached.
http::message_generator metricsResponse(const http::request<http::empty_body>& request) {
  // Rendered once, so that the length announced is that of this very text, for HEAD as for GET.
  const std::string text = serverMetrics().text();
  const auto headers = [&](auto& response) {
    response.set(http::field::server, "skarnfeld-server");
    response.set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
    response.set(http::field::cache_control, "no-store");
    response.content_length(text.size());
    response.keep_alive(request.keep_alive());
  };
  if (request.method() == http::verb::head) {
    http::response<http::empty_body> response{http::status::ok, request.version()};
    headers(response);
    return response;
  }
  http::response<http::string_body> response{http::status::ok, request.version()};
  headers(response);
  response.body() = text;
  return response;
}

}  // namespace

// Hall and webRoot are kept by reference and must outlive the session's use of them; the socket
// and the ticket become its own.
HttpSession::HttpSession(boost::asio::ip::tcp::socket&& socket, Hall& hall,
                         const std::optional<std::filesystem::path>& webRoot,
                         std::unique_ptr<AddressLimit::Ticket> ticket)
    : stream_(std::move(socket)), hall_(hall), webRoot_(webRoot), ticket_(std::move(ticket)) {}

// Apart from the constructor because read() calls shared_from_this(), which works only once a
// shared_ptr owns the session.
void HttpSession::run() {
  read();
}

void HttpSession::read() {
  // A parser reads a single message, so each request gets a new one. buffer_ stays, as it may
  // already hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(8 * 1024);
  // No path here takes a body: a request that brings one fails to parse, and onRead() closes the
  // connection.
  parser_->body_limit(0);
  stream_.expires_after(requestDeadline);
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->onRead(error); });
}

void HttpSession::onRead(beast::error_code error) {
  // Also the ordinary end of a connection: the client has closed it or the deadline has passed.
  // Malformed or oversized requests end here too, without a reply.
  if (error) {
    beast::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    return;
  }
  http::request<http::empty_body> request = parser_->release();
  const unsigned version = request.version();
  const std::string_view target(request.target().data(), request.target().size());
  // Without a '?' find() gives npos and substr() keeps the whole target; "/healthz?x=1" becomes
  // "/healthz". Both views point into `request`.
  const std::string_view path = target.substr(0, target.find('?'));
  if (beast::websocket::is_upgrade(request)) {
    if (path != "/ws") {
      return answer(
          textResponse(http::status::not_found, "The game's WebSocket is at /ws.", version, false),
          false);
    }
    // Stream and ticket move on, so the connection keeps its place in its address's share. This
    // session starts nothing more on the stream and is destroyed after this handler, which takes
    // it out of the "http" count.
    std::make_shared<WebSocketSession>(std::move(stream_), hall_, std::move(ticket_))
        ->start(std::move(request));
    return;
  }
  const bool keepAlive = request.keep_alive();
  // The body of such a request is not read, so the connection closes after the answer instead of
  // waiting for another request.
  if (request.method() != http::verb::get && request.method() != http::verb::head) {
    return answer(textResponse(http::status::method_not_allowed, "Only GET and HEAD are served.",
                               version, false),
                  false);
  }
  if (path == "/healthz") {
    return answerHealth(version, keepAlive, request.method() == http::verb::head);
  }
  if (path == "/metrics") return answer(metricsResponse(request), keepAlive);
  // Stays empty both without a web folder and when the target names no file in it; the 404 text
  // tells the two apart.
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

// The answer may come after onRead() has returned, so the callback takes copies of what it needs
// from the request and keeps the session alive meanwhile.
void HttpSession::answerHealth(unsigned version, bool keepAlive, bool head) {
  serverHealth().check(
      stream_.get_executor(), healthDeadline,
      [self = shared_from_this(), version, keepAlive, head](std::vector<std::string> problems) {
        std::string text = "ok";
        // The first problem replaces "ok" and later ones are joined to it: "a" and "b" give "a;
        // b".
        for (size_t k = 0; k < problems.size(); ++k) text = (k ? text + "; " : "") + problems[k];
        auto response =
            textResponse(problems.empty() ? http::status::ok : http::status::service_unavailable,
                         text, version, keepAlive, "no-store");
        // HEAD: the same Content-Length, no body.
        if (head) response.body().clear();
        self->answer(std::move(response), keepAlive);
      });
}

void HttpSession::answer(http::message_generator response, bool keepAlive) {
  // Replaces the request's deadline: the whole response has to be written within this time.
  stream_.expires_after(std::chrono::seconds(60));
  beast::async_write(stream_, std::move(response),
                     [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
                       // The client is gone or too slow. With no further operation the session is
                       // released, and its socket closes with it.
                       if (error) return;
                       if (keepAlive) return self->read();
                       beast::error_code ignored;
                       // Ends only the sending side, after the last byte of the response, so the
                       // client sees a clean end of stream.
                       self->stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send,
                                                       ignored);
                     });
}
