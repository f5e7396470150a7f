#pragma once
// One HTTP/1.1 request to the server under test on 127.0.0.1, on a connection of its own,
// with a deadline; the response as it came.
#include <boost/beast/http.hpp>
#include <string>
#include <utility>
#include <vector>

using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

HttpResponse httpRequest(unsigned short port, boost::beast::http::verb verb,
                         const std::string& target,
                         const std::vector<std::pair<std::string, std::string>>& headers = {});

// A HEAD and then a GET of the target on one kept-alive connection: the GET's answer reads
// whole only when the HEAD's answer had no body.
std::pair<HttpResponse, HttpResponse> headThenGet(unsigned short port, const std::string& target);
