/*
 * Runs nginx as a child process for a test, configured from the example in the server document.
 * exampleServerBlock cuts the first nginx block out of the document and swaps in the test's ports
 * and paths; its result goes to the Nginx constructor, which wraps it in a full configuration and
 * forks. The constructor does not wait for nginx to listen, so clients have to retry their first
 * connection. The folder must hold the certificate, key and site before that, and must outlive the
 * object.
 */
#include "tests/server/nginx_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;

namespace {

std::string documentText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string exampleServerBlock(const fs::path& folder, unsigned short port,
                               unsigned short serverPort) {
  const std::string doc = documentText(SKARNFELD_SOURCE_DIR "/docs/server.md");
  // When no fence is found, start is npos and start + 1 wraps to 0, so the second search is still
  // valid and the check below catches the miss.
  const size_t start = doc.find("```nginx\n");
  const size_t end = doc.find("\n```", start + 1);
  if (start == std::string::npos || end == std::string::npos) return "";
  // The opening fence is 9 characters with its line break: with start 100 and end 400 the block
  // begins at 109 and is 291 long.
  std::string block = doc.substr(start + 9, end - start - 9);
  const std::pair<std::string, std::string> changes[] = {
      {"listen 443 ssl;", "listen 127.0.0.1:" + std::to_string(port) + " ssl;"},
      {"listen [::]:443 ssl;", ""},
      {"/etc/ssl/certs/skarnfeld.pem", (folder / "cert.pem").string()},
      {"/etc/ssl/private/skarnfeld.key", (folder / "key.pem").string()},
      {"/var/www/skarnfeld", (folder / "site").string()},
      {"http://127.0.0.1:8765", "http://127.0.0.1:" + std::to_string(serverPort)},
  };
  // Each text is replaced once, at its first occurrence. A missing one gives "" rather than a
  // half-adapted block that would still point at the real ports or paths.
  for (const auto& [from, to] : changes) {
    const size_t at = block.find(from);
    if (at == std::string::npos) return "";
    block.replace(at, from.size(), to);
  }
  return block;
}

Nginx::Nginx(const fs::path& folder, const std::string& serverBlock) {
  fs::create_directories(folder / "temp");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the fork. Under root, the workers would otherwise switch to an unprivileged user, who cannot
  // enter a folder made by mkdtemp.
  std::ofstream(folder / "nginx.conf")
      << (geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nworker_processes 1;\n"
      << "pid " << (folder / "nginx.pid").string() << ";\n"
      << "error_log " << (folder / "error.log").string() << ";\n"
      << "events {}\nhttp {\n  access_log off;\n"
      << "  include /etc/nginx/mime.types;\n  default_type application/octet-stream;\n"
      << "  client_body_temp_path " << (folder / "temp").string() << ";\n"
      << "  proxy_temp_path " << (folder / "temp").string() << ";\n"
      << "  fastcgi_temp_path " << (folder / "temp").string() << ";\n"
      << "  uwsgi_temp_path " << (folder / "temp").string() << ";\n"
      << "  scgi_temp_path " << (folder / "temp").string() << ";\n"
      << serverBlock << "\n}\n";
  pid_ = fork();
  if (pid_ == 0) {
    const std::string prefix = folder.string() + "/", conf = (folder / "nginx.conf").string(),
                      log = (folder / "error.log").string();
    execl(nginxProgram, nginxProgram, "-p", prefix.c_str(), "-c", conf.c_str(), "-e", log.c_str(),
          static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit ends the child without running the test program's exit
    // handlers or flushing its copied buffers.
    _exit(127);
  }
}

Nginx::~Nginx() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Waiting reaps the child and makes sure it has ended before the caller deletes the folder.
    waitpid(pid_, nullptr, 0);
  }
}
