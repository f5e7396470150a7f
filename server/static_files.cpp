#include "server/static_files.h"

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
  target = target.substr(0, target.find_first_of("?#"));
  std::string path;
  for (size_t k = 0; k < target.size(); ++k) {
    char c = target[k];
    if (c == '%') {
      if (k + 2 >= target.size()) return std::nullopt;
      const int high = hexValue(target[k + 1]), low = hexValue(target[k + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      k += 2;
    }
    if (c == '\0' || c == '\\') return std::nullopt;
    path += c;
  }
  return path;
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
    // No parent steps and no hidden names; empty parts (a doubled slash) are skipped.
    if (!part.empty() && part[0] == '.') return std::nullopt;
    if (!part.empty()) relative /= part;
    start = end + 1;
  }
  std::error_code error;
  const fs::path base = fs::canonical(root, error);
  if (error) return std::nullopt;
  // A page this server sends plays through it, so its engine is the one with the link to
  // a server where the site has one; every other server sends the smaller engine.js.
  if (relative == "engine.js" && fs::is_regular_file(base / "engine-net.js", error)) {
    relative = "engine-net.js";
  }
  fs::path file = base / relative;
  if (fs::is_directory(file, error)) file /= "index.html";
  const fs::path real = fs::canonical(file, error);
  if (error || !fs::is_regular_file(real, error)) return std::nullopt;
  // A link that leads out of the folder is refused too.
  const fs::path inside = real.lexically_relative(base);
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  return real;
}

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
