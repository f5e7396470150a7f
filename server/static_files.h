#pragma once
// The page's files served from a folder: a request's path made safe (no way out of the
// folder, no hidden file but those of /.well-known/), each file's media type, the
// precompressed copy a request accepts, and the validators and byte range of a request.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file a request target names under `root`, or nothing when the target is refused
// or names no regular file; "/" and folders name their index.html, and engine.js names
// engine-net.js (the engine with the link to a server) where the folder has one. A
// precompressed copy (NAME.gz, NAME.br beside NAME) is not named directly: it goes out
// only as an encoding of its file.
std::optional<std::filesystem::path> fileForTarget(const std::filesystem::path& root,
                                                   std::string_view target);

// The media type of a file by its extension.
std::string mediaType(const std::filesystem::path& file);

// The encodings an Accept-Encoding header accepts, in lower case; one given a q of 0 is
// left out.
std::vector<std::string> acceptedEncodings(std::string_view header);

// What goes out for a file: itself, or its precompressed copy.
struct Representation {
  std::filesystem::path path;  // the file sent
  std::string encoding;        // "br" or "gzip"; empty for the file itself
  std::uintmax_t size = 0;
  std::time_t modified = 0;
  std::string etag;  // quoted, and different for each copy and each change of the file
};

// The file's .br copy, else its .gz copy, when Accept-Encoding accepts that encoding and
// the copy is no older than the file; else the file. Nothing when the file cannot be read.
std::optional<Representation> representationOf(const std::filesystem::path& file,
                                               std::string_view acceptEncoding);

// Whether a GET with these If-None-Match and If-Modified-Since headers (empty when not
// given) is answered 304: If-None-Match, when given, decides alone.
bool notModified(const Representation& sent, std::string_view ifNoneMatch,
                 std::string_view ifModifiedSince);

// The time as an HTTP date, "Sun, 06 Nov 1994 08:49:37 GMT", and back; nothing for a
// text that is not one.
std::string httpDate(std::time_t time);
std::optional<std::time_t> parseHttpDate(std::string_view text);

// The bytes a Range header asks of a file of `size` bytes.
struct ByteRange {
  enum class Kind { whole, part, unsatisfiable } kind = Kind::whole;
  std::uintmax_t first = 0, last = 0;  // of a part, both included
};
// A single range of bytes, "bytes=F-L", "bytes=F-" or "bytes=-N", is a part; any other
// header (several ranges, another unit, nonsense) asks for the whole file; a range that
// starts past the end cannot be satisfied.
ByteRange byteRange(std::string_view header, std::uintmax_t size);
