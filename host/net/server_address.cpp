/*
 * Reads server addresses and room links as players give them, and writes a server address back as
 * a URL. parseServerUrl trims the text, lets splitUrl cut it and readAuthority check host and
 * port, then fills in the port and path left out. parseJoinTarget tells a bare code from a link by
 * its "://", and passes the server part to parseServerUrl and the code to roomOf. Text that is
 * refused ends in std::invalid_argument with a message fit to show.
 */
#include "host/net/server_address.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "protocol/room_code.h"

namespace {

using std::invalid_argument;

std::string lowered(std::string text) {
  // The cast to unsigned char is needed: std::tolower is undefined for negative values, which a
  // plain char may hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trimmed(const std::string& text) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  const auto first = std::find_if_not(text.begin(), text.end(), space);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
  // In text of spaces alone, first stops at the end and last at the beginning, so the result is
  // empty.
  return first < last ? std::string(first, last) : "";
}

// SCHEME://AUTHORITY/PATH?QUERY#FRAGMENT cut into its parts; the fragment is dropped.
struct Url {
  std::string scheme, authority, path, query;
};

Url splitUrl(const std::string& text) {
  Url url;
  const size_t colon = text.find("://");
  url.scheme = lowered(text.substr(0, colon));
  std::string rest = text.substr(colon + 3);
  // The fragment goes first, as a '?' behind the '#' belongs to it. Where find gives npos, min
  // turns it into the full length and nothing is cut.
  rest.resize(std::min(rest.find('#'), rest.size()));
  if (const size_t question = rest.find('?'); question != std::string::npos) {
    url.query = rest.substr(question + 1);
    rest.resize(question);
  }
  // Looked for after the query is gone, so that a '/' inside the query does not start the path.
  // With no slash the path is empty.
  const size_t slash = std::min(rest.find('/'), rest.size());
  url.authority = rest.substr(0, slash);
  url.path = rest.substr(slash);
  return url;
}

// A host name as the page takes it: labels of letters, digits, '-' and '_' between dots.
bool isHostName(const std::string& host) {
  // True at the start and after each dot, so an empty name, ".a", "a..b" and "a." are all refused.
  bool labelEmpty = true;
  for (char c : host) {
    if (c == '.') {
      if (labelEmpty) return false;
      labelEmpty = true;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
      labelEmpty = false;
    } else {
      return false;
    }
  }
  return !labelEmpty;
}

// Looks at the characters only, not at how they are grouped: "::1" passes, while a zone as in
// "fe80::1%eth0" does not.
bool isIpv6(const std::string& inside) {
  return !inside.empty() && std::all_of(inside.begin(), inside.end(), [](unsigned char c) {
    return std::isxdigit(c) || c == ':' || c == '.';
  });
}

// HOST[:PORT], the port empty when none is given.
void readAuthority(const std::string& authority, ServerAddress& address, std::string& port) {
  if (authority.find('@') != std::string::npos)
    throw invalid_argument("a server's address has no user name");
  std::string rest = authority;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos) throw invalid_argument("no ] after the IPv6 address");
    // "[::1]:8765" gives the host "::1" and leaves ":8765" for the port.
    address.host = lowered(rest.substr(1, close - 1));
    rest.erase(0, close + 1);
    if (!rest.empty() && rest.front() != ':') throw invalid_argument("junk after the address");
    if (!isIpv6(address.host)) throw invalid_argument("no IPv6 address in the [ ]");
  } else {
    // The host ends at the first ':', so an IPv6 address without brackets, such as "::1", gives an
    // empty host and is refused below.
    address.host = lowered(rest.substr(0, rest.find(':')));
    rest.erase(0, address.host.size());
    if (address.host.empty()) throw invalid_argument("the server's address names no host");
    if (!isHostName(address.host))
      throw invalid_argument("'" + address.host + "' is no host name (letters, digits, - and .)");
  }
  // Here rest is empty or starts with ':'. "HOST:" gives an empty port, the same as none.
  port = rest.empty() ? "" : rest.substr(1);
  const bool digits =
      std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); });
  // Leading zeros are cut: "0080" becomes "80", and "000" leaves nothing and is refused. The tests
  // for digits and for five characters at most come before std::stoi, which would throw its own
  // exceptions on other text or a number too large.
  const size_t first = std::min(port.find_first_not_of('0'), port.size());
  const std::string significant = port.substr(first);
  if (!digits || significant.size() > 5 || (!port.empty() && significant.empty()) ||
      (!significant.empty() && std::stoi(significant) > 65535))
    throw invalid_argument("the port must be a number from 1 to 65535");
  // Without its zeros, the port can be compared as text with defaultPort.
  port = significant;
}

const char* defaultPort(const std::string& scheme) {
  return scheme == "wss" || scheme == "https" ? "443" : "80";
}

// %XX and '+' of a query's value, as URLSearchParams reads them.
std::string percentDecoded(std::string_view text) {
  std::string decoded;
  for (size_t k = 0; k < text.size(); ++k) {
    const auto hex = [&](size_t at) {
      return at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at]));
    };
    // "%3A" becomes ':'. A '%' without two hex digits behind it, as in "%4" at the end or "%zz",
    // is kept as it stands.
    if (text[k] == '%' && hex(k + 1) && hex(k + 2)) {
      decoded += static_cast<char>(std::stoi(std::string(text.substr(k + 1, 2)), nullptr, 16));
      k += 2;
    } else {
      decoded += text[k] == '+' ? ' ' : text[k];
    }
  }
  return decoded;
}

// The first value of `name` in a query, decoded.
std::optional<std::string> queryValue(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const std::string_view pair = query.substr(0, query.find('&'));
    // Takes the '&' along with the pair; min covers the last pair, which has none.
    query.remove_prefix(std::min(pair.size() + 1, query.size()));
    // A pair without '=' is all name, with an empty value.
    const size_t equals = std::min(pair.find('='), pair.size());
    if (percentDecoded(pair.substr(0, equals)) == name)
      return percentDecoded(pair.substr(std::min(equals + 1, pair.size())));
  }
  return std::nullopt;
}

std::string roomOf(const std::string& typed) {
  std::optional<std::string> room = protocol::canonicalRoomCode(typed);
  if (!room) throw invalid_argument("'" + typed + "' is no room code (eight letters and digits)");
  return *room;
}

}  // namespace

std::string ServerAddress::url() const {
  const std::string scheme = secure ? "wss" : "ws";
  const std::string name = host.find(':') == std::string::npos ? host : "[" + host + "]";
  // Port 443 is left out for wss but shown for ws, and the other way round for port 80.
  const std::string shownPort = port == defaultPort(scheme) ? "" : ":" + port;
  return scheme + "://" + name + shownPort + path;
}

ServerAddress parseServerUrl(const std::string& given, bool securePage) {
  const std::string text = trimmed(given);
  if (text.empty()) throw invalid_argument("the server's address is empty");
  const Url url = splitUrl(text.find("://") == std::string::npos ? "ws://" + text : text);
  if (url.scheme != "ws" && url.scheme != "wss" && url.scheme != "http" && url.scheme != "https")
    throw invalid_argument("'" + url.scheme +
                           "://' is none of ws://, wss://, http:// and https://");
  ServerAddress address;
  std::string port;
  readAuthority(url.authority, address, port);
  // The scheme's own port is no port, as for the page: http://HOST:80 on https is wss://HOST.
  if (port == defaultPort(url.scheme)) port.clear();
  address.secure = securePage || url.scheme == "wss" || url.scheme == "https";
  address.port = port.empty() ? defaultPort(address.secure ? "wss" : "ws") : port;
  if (address.port == "0") throw invalid_argument("the port must be a number from 1 to 65535");
  address.path = url.path.empty() || url.path == "/" ? "/ws" : url.path;
  if (!url.query.empty()) address.path += "?" + url.query;
  return address;
}

JoinTarget parseJoinTarget(const std::string& given) {
  const std::string text = trimmed(given);
  if (text.find("://") == std::string::npos) {
    // Tested here before roomOf so that the message can mention links too.
    if (!protocol::canonicalRoomCode(text))
      throw invalid_argument("'" + text +
                             "' is no room code (eight letters and digits, as K7QM-2XPA) "
                             "and no room's link");
    return {roomOf(text), std::nullopt};
  }
  const Url url = splitUrl(text);
  if (url.scheme == "skarnfeld") {
    // Drops the slash in front of the code; one slash behind it is allowed as well.
    std::string code = url.path.empty() ? "" : url.path.substr(1);
    if (!code.empty() && code.back() == '/') code.pop_back();
    const bool tls = lowered(url.query) == "tls";
    if (code.empty() || code.find('/') != std::string::npos || (!url.query.empty() && !tls))
      throw invalid_argument("a skarnfeld: link is skarnfeld://HOST[:PORT]/CODE[?tls]");
    if (url.authority.empty()) throw invalid_argument("the link names no server");
    ServerAddress server = parseServerUrl(url.authority);
    // Port 443 is TLS's own: the page writes a wss:// server's link so.
    if (tls || server.port == "443") server = parseServerUrl("wss://" + url.authority);
    return {roomOf(code), server};
  }
  if (url.scheme != "http" && url.scheme != "https")
    throw invalid_argument("'" + url.scheme + "://' links are none of the game's");
  const bool secure = url.scheme == "https";
  const std::optional<std::string> room = queryValue(url.query, "room");
  if (!room) throw invalid_argument("the link names no room (room=CODE)");
  const std::optional<std::string> server = queryValue(url.query, "server");
  // Without server= the page plays through the server that served it, at /ws.
  if (server) return {roomOf(*room), parseServerUrl(*server, secure)};
  return {roomOf(*room), parseServerUrl((secure ? "wss://" : "ws://") + url.authority)};
}
