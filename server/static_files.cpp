/*
 * Turns what a request says about a file into what goes out. fileForTarget maps the target to a
 * real file under the root, representationOf picks that file or a precompressed copy and gives it
 * an ETag, notModified tells whether the client's copy still holds, and byteRange tells which
 * bytes are wanted. The functions keep no state between calls and report refusals by an empty or
 * default result. Header parts are handled as views into the caller's text, so that text must
 * outlive them.
 */
#include "server/static_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of the target with %XX decoded; nothing for a malformed escape or a NUL.
std::optional<std::string> decodedPath(std::string_view target) {
  // Cut before decoding, so an encoded %3F stays part of the name instead of starting a query.
  target = target.substr(0, target.find_first_of("?#"));
  std::string path;
  for (size_t k = 0; k < target.size(); ++k) {
    char c = target[k];
    if (c == '%') {
      // Both digits must follow: "/a%2" is refused, as 2 + 2 reaches its size of 4.
      if (k + 2 >= target.size()) return std::nullopt;
      const int high = hexValue(target[k + 1]), low = hexValue(target[k + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      k += 2;
    }
    // Tested on the decoded character, so %00 and %5C are caught as well. Decoding happens once:
    // %252e becomes the plain text %2e.
    if (c == '\0' || c == '\\') return std::nullopt;
    path += c;
  }
  return path;
}

// In order of preference: representationOf takes the first copy that fits. isCopy reads the same
// table, so an encoding added here also stops being served by its own name.
constexpr struct {
  const char* encoding;
  const char* suffix;
} copies[] = {{"br", ".br"}, {"gzip", ".gz"}};

// Whether the file is the precompressed copy of a file beside it.
bool isCopy(const fs::path& file) {
  std::error_code error;
  const std::string name = file.string();
  for (const auto& copy : copies) {
    const std::string suffix = copy.suffix;
    // Only a name whose base file exists counts: a lone data.gz is an ordinary file and can be
    // asked for.
    if (name.size() > suffix.size() && name.ends_with(suffix) &&
        fs::is_regular_file(name.substr(0, name.size() - suffix.size()), error)) {
      return true;
    }
  }
  return false;
}

std::string lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The parts of a comma-separated header, each trimmed; empty ones left out.
std::vector<std::string_view> listOf(std::string_view header) {
  std::vector<std::string_view> parts;
  while (!header.empty()) {
    const size_t comma = header.find(',');
    const std::string_view part = trimmed(header.substr(0, comma));
    if (!part.empty()) parts.push_back(part);
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  return parts;
}

// Digits only, and all of the text: from_chars takes no sign or space for an unsigned value, so
// "-1", "12a", an empty text and a value too large all give nothing.
std::optional<std::uintmax_t> number(std::string_view text) {
  std::uintmax_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<fs::path> fileForTarget(const fs::path& root, std::string_view target) {
  if (target.empty() || target[0] != '/') return std::nullopt;
  const std::optional<std::string> path = decodedPath(target);
  if (!path) return std::nullopt;
  fs::path relative;
  size_t start = 1;
  while (start <= path->size()) {
    size_t end = path->find('/', start);
    if (end == std::string::npos) end = path->size();
    const std::string part = path->substr(start, end - start);
    // No parent steps and no hidden names but the first folder of well-known places
    // (RFC 8615); empty parts (a doubled slash) are skipped.
    const bool wellKnown = relative.empty() && part == ".well-known";
    // The path is already decoded, and %2F has split it like a slash, so %2e%2e is refused here
    // like "..". "/.well-known/x" passes, "/a/.well-known/x" does not.
    if (!part.empty() && part[0] == '.' && !wellKnown) return std::nullopt;
    if (!part.empty()) relative /= part;
    start = end + 1;
  }
  std::error_code error;
  // Resolved, because the check at the end compares it with a resolved path; a root reached
  // through a link would otherwise seem to lie elsewhere.
  const fs::path base = fs::canonical(root, error);
  if (error) return std::nullopt;
  // A page this server sends plays through it, so its engine is the one with the link to
  // a server where the site has one; every other server sends the smaller engine.js.
  if (relative == "engine.js" && fs::is_regular_file(base / "engine-net.js", error)) {
    relative = "engine-net.js";
  }
  fs::path file = base / relative;
  if (fs::is_directory(file, error)) file /= "index.html";
  // A copy asked for by its own name would go out as the wrong type: it goes out only as
  // its file's encoding.
  if (isCopy(file)) return std::nullopt;
  const fs::path real = fs::canonical(file, error);
  if (error || !fs::is_regular_file(real, error)) return std::nullopt;
  // A link that leads out of the folder is refused too.
  const fs::path inside = real.lexically_relative(base);
  // With the root /srv/www, a link to /srv/other/x gives ../other/x, whose first step shows that
  // it leads out.
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  return real;
}

// Goes by the last extension, in its exact case. Give it the file asked for, not the path of a
// Representation: app.js.br would come out as application/octet-stream.
std::string mediaType(const fs::path& file) {
  const std::string extension = file.extension().string();
  struct Type {
    const char* extension;
    const char* type;
  };
  static constexpr Type types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
  };
  for (const Type& type : types) {
    if (extension == type.extension) return type.type;
  }
  return "application/octet-stream";
}

std::vector<std::string> acceptedEncodings(std::string_view header) {
  std::vector<std::string> accepted;
  for (const std::string_view part : listOf(header)) {
    const size_t semicolon = part.find(';');
    const std::string name = lower(trimmed(part.substr(0, semicolon)));
    bool refused = false;
    if (semicolon != std::string_view::npos) {
      for (const std::string_view parameter : listOf(part.substr(semicolon + 1))) {
        const std::string lowered = lower(parameter);
        // q=0, q=0.0, q=0.000: refused; any other weight accepts it.
        if (lowered.starts_with("q=")) {
          // Looks past "q=" for a character other than 0 and the point: "q=0.5" has a 5 and is
          // accepted, "q=0.000" has none and is refused.
          refused = lowered.find_first_not_of("0.", 2) == std::string::npos;
        }
      }
    }
    if (!name.empty() && !refused) accepted.push_back(name);
  }
  return accepted;
}

std::optional<Representation> representationOf(const fs::path& file,
                                               std::string_view acceptEncoding) {
  struct stat original {};
  if (stat(file.c_str(), &original) != 0) return std::nullopt;
  const std::vector<std::string> accepted = acceptedEncodings(acceptEncoding);
  const auto accepts = [&](const std::string& encoding) {
    return std::find(accepted.begin(), accepted.end(), encoding) != accepted.end() ||
           std::find(accepted.begin(), accepted.end(), "*") != accepted.end();
  };
  Representation sent{file, "", static_cast<std::uintmax_t>(original.st_size), original.st_mtime,
                      ""};
  struct stat chosen = original;
  for (const auto& copy : copies) {
    struct stat found {};
    const fs::path path = file.string() + copy.suffix;
    if (!accepts(copy.encoding) || stat(path.c_str(), &found) != 0 || !S_ISREG(found.st_mode)) {
      continue;
    }
    // A copy older than its file was left behind by an earlier build.
    const auto nanoseconds = [](const struct stat& of) {
      return static_cast<long long>(of.st_mtim.tv_sec) * 1000000000LL + of.st_mtim.tv_nsec;
    };
    // Compared in nanoseconds, as a copy from earlier in the same second would pass by whole
    // seconds; equal times count as fresh.
    if (nanoseconds(found) < nanoseconds(original)) continue;
    sent = {path, copy.encoding, static_cast<std::uintmax_t>(found.st_size), found.st_mtime, ""};
    chosen = found;
    break;
  }
  char tag[96];
  // Size and time in hexadecimal, then the encoding: a .br copy of 255 bytes changed 1 second
  // after the epoch gets "ff-3b9aca00-br", quotes included. The longest tag, about 40 characters,
  // fits the buffer.
  std::snprintf(
      tag, sizeof tag, "\"%jx-%llx%s%s\"", static_cast<std::uintmax_t>(chosen.st_size),
      static_cast<long long>(chosen.st_mtim.tv_sec) * 1000000000LL + chosen.st_mtim.tv_nsec,
      sent.encoding.empty() ? "" : "-", sent.encoding.c_str());
  sent.etag = tag;
  return sent;
}

bool notModified(const Representation& sent, std::string_view ifNoneMatch,
                 std::string_view ifModifiedSince) {
  if (!trimmed(ifNoneMatch).empty()) {
    // The weak comparison: W/"x" matches "x".
    for (std::string_view tag : listOf(ifNoneMatch)) {
      if (tag == "*") return true;
      if (tag.starts_with("W/")) tag.remove_prefix(2);
      if (tag == sent.etag) return true;
    }
    return false;
  }
  // An absent or unreadable date gives nothing, so the answer is false and the file counts as
  // changed.
  const std::optional<std::time_t> since = parseHttpDate(trimmed(ifModifiedSince));
  return since && sent.modified <= *since;
}

std::string httpDate(std::time_t time) {
  std::tm utc{};
  gmtime_r(&time, &utc);
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc.tm_wday],
                utc.tm_mday, months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                utc.tm_sec);
  return text;
}

std::optional<std::time_t> parseHttpDate(std::string_view text) {
  // Only the fixed form every current client sends; the obsolete ones count as no date.
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT") {
    return std::nullopt;
  }
  std::tm utc{};
  const auto field = [&](size_t at, size_t length, int& into) {
    const std::optional<std::uintmax_t> value = number(text.substr(at, length));
    if (value) into = static_cast<int>(*value);
    return value.has_value();
  };
  const std::string_view month = text.substr(8, 3);
  const auto found = std::find(std::begin(months), std::end(months), month);
  // The fields sit at fixed places: in "Sun, 06 Nov 1994 08:49:37 GMT" the day is at 5, the year
  // at 12 and the hour at 17. A second of 60 is let through for leap seconds; the weekday is not
  // compared with the date.
  if (found == std::end(months) || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text[19] != ':' || text[22] != ':' || !field(5, 2, utc.tm_mday) ||
      !field(12, 4, utc.tm_year) || !field(17, 2, utc.tm_hour) || !field(20, 2, utc.tm_min) ||
      !field(23, 2, utc.tm_sec) || utc.tm_mday < 1 || utc.tm_mday > 31 || utc.tm_hour > 23 ||
      utc.tm_min > 59 || utc.tm_sec > 60) {
    return std::nullopt;
  }
  utc.tm_mon = static_cast<int>(found - std::begin(months));
  // tm counts years from 1900, so 1994 becomes 94; timegm then reads the fields as UTC, where
  // mktime would take them as local time.
  utc.tm_year -= 1900;
  return timegm(&utc);
}

ByteRange byteRange(std::string_view header, std::uintmax_t size) {
  header = trimmed(header);
  if (!header.starts_with("bytes=")) return {};
  const std::string_view asked = trimmed(header.substr(6));
  const size_t dash = asked.find('-');
  if (dash == std::string_view::npos || asked.find(',') != std::string_view::npos) return {};
  const std::string_view from = trimmed(asked.substr(0, dash)),
                         to = trimmed(asked.substr(dash + 1));
  if (from.empty()) {
    // The last N bytes.
    const std::optional<std::uintmax_t> last = number(to);
    if (!last) return {};
    if (*last == 0 || size == 0) return {ByteRange::Kind::unsatisfiable};
    // Of 1000 bytes, "-200" gives 800 to 999; "-5000" is cut to the size and gives 0 to 999.
    return {ByteRange::Kind::part, size - std::min(*last, size), size - 1};
  }
  const std::optional<std::uintmax_t> first = number(from);
  // For an empty file size - 1 wraps to the largest value, but no first byte is below a size of 0,
  // so the answer is unsatisfiable before the wrapped value is used.
  const std::optional<std::uintmax_t> last = to.empty() ? std::optional(size - 1) : number(to);
  if (!first || !last || (!to.empty() && *last < *first)) return {};
  if (*first >= size) return {ByteRange::Kind::unsatisfiable};
  // A range past the end is cut: "900-5000" of 1000 bytes gives 900 to 999.
  return {ByteRange::Kind::part, *first, std::min(*last, size - 1)};
}
