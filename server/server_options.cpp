/*
 * Turns the command line into ServerOptions and derives from them what the page and the store
 * need. The parser stops with an exception at the first argument that does not fit; an option
 * given twice keeps its last value, and one not given keeps the default of ServerOptions. Numbers
 * and ports pass through one range check. siteSettings builds on the form the parser gives the
 * public URL, so a URL from elsewhere must meet the same rules.
 */
#include "server/server_options.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "server/relay_envelope.h"

// The defaults are plain text here and stand again as initial values in ServerOptions, so a change
// to one needs the same change to the other.
const char* const serverUsage =
    "Usage: skarnfeld-server [OPTION]...\n"
    "Holds the rooms of network wars of Vorhaxa: Skarnfeld: two players on two machines,\n"
    "each planning in secret. Clients connect to ws://HOST:PORT/ws.\n"
    "\n"
    "  --listen HOST:PORT   where to listen (default 127.0.0.1:8765; port 0 picks a free one)\n"
    "  --store FILE         the rooms' SQLite file, when they are not in Redis (default\n"
    "                       $XDG_DATA_HOME/skarnfeld/skarnfeld-server.db)\n"
    "  --redis HOST:PORT    keep the rooms in Redis and share them with the other instances\n"
    "                       using it, so that two players on two instances share a room\n"
    "  --instance NAME      this instance's name among them, the same after a restart\n"
    "                       (default: the --listen address)\n"
    "  --data DIR           the folder of the city files NATO.CTY, WTO.CTY and CITY.CTY\n"
    "                       (default: the installed game's data)\n"
    "  --web DIR            also serve the page's files from DIR over HTTP\n"
    "  --public-url URL     the http:// or https:// address players open the page by; the\n"
    "                       room links are built from it, and /settings.json names it\n"
    "  --grace SECONDS      how long a player who lost the connection keeps the war\n"
    "                       before the other may end it (default 300)\n"
    "  --per-address N      connections one address may hold, 0 for no limit (default 64)\n"
    "  --max-rooms N        rooms the server holds at most (default 100000)\n"
    "  --creations-per-minute N  rooms one address may create in any minute, 0 for\n"
    "                       no limit (default 30)\n"
    "  --failed-joins N     joins and resumes of rooms that do not exist (or with a wrong\n"
    "                       token) one address may make in any 10 minutes before its joins\n"
    "                       are refused for a minute, doubling each time; 0 for no limit\n"
    "                       (default 10)\n"
    "  --unjoined-expiry SECONDS  how long a room whose second seat no one took is kept\n"
    "                       after it was made, with no one in it (default 3600); any other\n"
    "                       room is kept a week after its last change\n"
    "  --watchers-per-room N  watchers one room may have, 0 for no limit (default 100)\n"
    "  --watches-per-address N  wars one address may watch at once, 0 for no limit\n"
    "                       (default 8)\n"
    "  --help               show this help and exit\n"
    "\n"
    "It prints \"skarnfeld-server listening on HOST:PORT\" once it takes connections.\n"
    "GET /healthz answers 200 while it can serve, else 503 with the reason; GET /metrics\n"
    "gives its counts in Prometheus's text format.\n";

namespace {

// The whole text must be the number: for "30s" stoll reads two characters of three, and the
// mismatch refuses it. The bounds are inclusive.
long long wholeNumber(const std::string& option, const std::string& text, long long least,
                      long long most) {
  size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(text, &used);
  } catch (const std::exception&) {
    // Text that is no number and a number too large for long long both end here; zero characters
    // used then fails the size check below. Empty text would match zero, so it is tested
    // separately.
    used = 0;
  }
  if (used != text.size() || text.empty() || value < least || value > most) {
    throw std::invalid_argument(option + " takes a whole number from " + std::to_string(least) +
                                " to " + std::to_string(most) + ", not \"" + text + "\"");
  }
  return value;
}

void parseAddress(const std::string& option, const std::string& text, std::string& host,
                  unsigned short& port, long long leastPort) {
  // Splits at the last colon, since an IPv6 host has colons of its own: "[::1]:8765" gives "[::1]"
  // and "8765", and the brackets are then taken off. A colon in first place means an empty host
  // and is refused.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    throw std::invalid_argument(option + " takes HOST:PORT, not \"" + text + "\"");
  }
  host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // The upper bound of 65535 keeps the cast from cutting anything off. The lower one is the
  // caller's: 0 is allowed for listening, where it picks a free port, but not for a Redis to
  // connect to.
  port = static_cast<unsigned short>(wholeNumber(option, text.substr(colon + 1), leastPort, 65535));
}

}  // namespace

ServerOptions parseServerOptions(int argc, char** argv) {
  ServerOptions options;
  for (int k = 1; k < argc; ++k) {
    const std::string option = argv[k];
    // The only option without a value. Parsing goes on after it, so a bad argument further along
    // still throws.
    if (option == "--help") {
      options.help = true;
      continue;
    }
    // Tested before the name is looked at, so an unknown option in last place and a known one
    // lacking its value get the same message.
    if (k + 1 >= argc) throw std::invalid_argument("unknown option or value missing: " + option);
    // The next argument is taken as the value whatever it looks like, even when it starts with
    // "--".
    const std::string value = argv[++k];
    if (option == "--listen")
      parseAddress(option, value, options.host, options.port, 0);
    else if (option == "--redis")
      parseAddress(option, value, options.redisHost.emplace(), options.redisPort, 1);
    else if (option == "--instance") {
      // The name stands between spaces in the first line of a relay envelope, so a space within it
      // would shift the fields after it.
      if (!validInstanceName(value)) {
        throw std::invalid_argument(
            "--instance takes a name of letters, digits and \".:_-\", not \"" + value + "\"");
      }
      options.instance = value;
    } else if (option == "--store")
      options.store = value;
    else if (option == "--data")
      options.data = value;
    else if (option == "--web")
      options.web = value;
    else if (option == "--public-url") {
      // It goes into settings.json as it is: no quote, backslash, space or control character.
      const bool web = value.starts_with("http://") || value.starts_with("https://");
      // Taking the byte as unsigned puts those of non-ASCII letters above 0x7f, where they are
      // refused. A '?' or '#' is refused because "ws" is later added to the end, where it would
      // fall into the query or fragment instead of the path.
      const bool plain = std::all_of(value.begin(), value.end(), [](unsigned char c) {
        return c > ' ' && c != '"' && c != '\\' && c != '?' && c != '#' && c < 0x7f;
      });
      if (!web || !plain || value.find("://") + 3 == value.size()) {
        throw std::invalid_argument("--public-url takes http://HOST/ or https://HOST/, not \"" +
                                    value + "\"");
      }
      options.publicUrl = value.ends_with('/') ? value : value + '/';
    } else if (option == "--grace")
      options.grace = std::chrono::seconds(wholeNumber(option, value, 0, 86400 * 30));
    else if (option == "--per-address")
      options.perAddress = wholeNumber(option, value, 0, 1'000'000);
    else if (option == "--max-rooms")
      options.maxRooms = wholeNumber(option, value, 1, 100'000'000);
    else if (option == "--creations-per-minute")
      options.creationsPerMinute = wholeNumber(option, value, 0, 1'000'000);
    else if (option == "--failed-joins")
      options.failedJoins = wholeNumber(option, value, 0, 1'000'000);
    else if (option == "--watchers-per-room")
      options.watchersPerRoom = wholeNumber(option, value, 0, 1'000'000);
    else if (option == "--watches-per-address")
      options.watchesPerAddress = wholeNumber(option, value, 0, 1'000'000);
    else if (option == "--unjoined-expiry")
      options.unjoinedExpiry = std::chrono::seconds(wholeNumber(option, value, 1, 86400 * 7));
    else
      throw std::invalid_argument("unknown option: " + option);
  }
  return options;
}

std::string siteSettings(const std::string& publicUrl) {
  const std::string socket = (publicUrl.starts_with("https:") ? "wss" : "ws") +
                             publicUrl.substr(publicUrl.find(':')) + "ws";
  // The URL goes into the JSON without escaping, which holds only because the parser refuses
  // quotes, backslashes and control characters.
  return "{\"server\":\"" + socket + "\",\"page\":\"" + publicUrl + "\"}\n";
}

std::filesystem::path defaultStoreFile() {
  // Only absolute values count, as the XDG base directory rules say.
  std::filesystem::path base;
  // An unset, empty or relative value falls through to HOME, which has to be absolute too.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    throw std::runtime_error("no home folder for the room store; give --store FILE");
  }
  // Only names the file; no folder is created here.
  return base / "skarnfeld" / "skarnfeld-server.db";
}
