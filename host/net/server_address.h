#pragma once
// Where the server listens, from a URL as players write it: ws://HOST[:PORT][/PATH].
#include <stdexcept>
#include <string>

struct ServerAddress {
  std::string host;
  std::string port = "80";
  std::string path = "/ws";
};

// The server of one machine, for a server started with its defaults.
constexpr const char* defaultServerUrl = "ws://127.0.0.1:8765/ws";

// Throws std::invalid_argument saying what is wrong with the URL.
ServerAddress parseServerUrl(const std::string& url);
