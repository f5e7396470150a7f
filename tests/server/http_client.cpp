#include "tests/server/http_client.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <chrono>

namespace beast = boost::beast;
namespace http = beast::http;

HttpResponse httpRequest(unsigned short port, http::verb verb, const std::string& target,
                         const std::vector<std::pair<std::string, std::string>>& headers) {
  boost::asio::io_context io;
  beast::tcp_stream stream(io);
  stream.expires_after(std::chrono::seconds(30));
  stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
  http::request<http::empty_body> sent{verb, target, 11};
  sent.set(http::field::host, "127.0.0.1");
  // The server lets go of the connection before the answer is read, so that requests one
  // after the other never hold two of the address's connections.
  sent.keep_alive(false);
  // Set after the defaults, so a caller's header replaces a Host or Connection of the same name.
  for (const auto& [name, value] : headers) sent.set(name, value);
  http::write(stream, sent);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(64 * 1024 * 1024);
  // A HEAD answer may state a length with no body following; without this the parser would wait
  // for those bytes.
  parser.skip(verb == http::verb::head);
  http::read(stream, buffer, parser);
  return parser.release();
}

std::pair<HttpResponse, HttpResponse> headThenGet(unsigned short port, const std::string& target) {
  boost::asio::io_context io;
  beast::tcp_stream stream(io);
  stream.expires_after(std::chrono::seconds(30));
  stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
  // Shared by both reads: bytes that arrive past the end of the first answer stay here and are
  // parsed as the start of the second.
  beast::flat_buffer buffer;
  std::pair<HttpResponse, HttpResponse> answers;
  for (const http::verb verb : {http::verb::head, http::verb::get}) {
    http::request<http::empty_body> sent{verb, target, 11};
    sent.set(http::field::host, "127.0.0.1");
    http::write(stream, sent);
    // A parser reads a single message, so each answer needs its own.
    http::response_parser<http::string_body> parser;
    parser.skip(verb == http::verb::head);
    http::read(stream, buffer, parser);
    (verb == http::verb::head ? answers.first : answers.second) = parser.release();
  }
  return answers;
}
