#pragma once
// The command line of skarnfeld-server.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

struct ServerOptions {
  std::string host = "127.0.0.1";
  unsigned short port = 8765;
  std::filesystem::path store;  // empty: the default in the per-user folder
  std::optional<std::filesystem::path> data;
  std::optional<std::filesystem::path> web;
  // The address players open the page by (behind a proxy, its public https address); the
  // room links the page hands out are built from it.
  std::optional<std::string> publicUrl;
  std::chrono::seconds grace{300};
  std::size_t perAddress = 64;
  std::size_t maxRooms = 100000;
  std::size_t creationsPerMinute = 30;
  std::size_t failedJoins = 10;
  std::chrono::seconds unjoinedExpiry{3600};
  std::size_t watchersPerRoom = 100;
  std::size_t watchesPerAddress = 8;
  // With a Redis address the rooms are shared with the other instances using it.
  std::optional<std::string> redisHost;
  unsigned short redisPort = 6379;
  std::optional<std::string> instance;  // this instance's name among them
  bool help = false;
};

// Throws std::invalid_argument with a line to show for a bad command line.
ServerOptions parseServerOptions(int argc, char** argv);

extern const char* const serverUsage;

// The page's settings.json for a server reached at `publicUrl`: its WebSocket (/ws beside
// the page, wss:// for https://) and the page's address.
std::string siteSettings(const std::string& publicUrl);

// $XDG_DATA_HOME/skarnfeld/skarnfeld-server.db, ~/.local/share when unset; throws
// std::runtime_error without a home.
std::filesystem::path defaultStoreFile();
