/*
 * Copies the stream buffer whole; binary mode keeps line ends as stored.
 */
#include "tests/support/file_text.h"

#include <fstream>
#include <sstream>

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
