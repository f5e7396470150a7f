#pragma once
// Debian's nginx in front of the real server as the example of docs/server.md sets it up,
// taken from the document as it stands: in the foreground in a folder of its own, with the
// test's certificate and ports, stopped by its process id.
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "tests/server/free_port.h"

inline constexpr const char* nginxProgram = "/usr/sbin/nginx";

// The example's server block, made to listen on `port` with folder/cert.pem and
// folder/key.pem, serving folder/site and passing /ws on to the server's port; empty when
// the document no longer holds the example as the tests know it.
std::string exampleServerBlock(const std::filesystem::path& folder, unsigned short port,
                               unsigned short serverPort);

class Nginx {
 public:
  // Starts nginx with the server block inside an http block like Debian's nginx.conf,
  // with its types.
  Nginx(const std::filesystem::path& folder, const std::string& serverBlock);
  ~Nginx();
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

 private:
  pid_t pid_ = -1;
};
