/*
 * Gives a test a temporary directory of its own to work in, with helpers that read and write whole
 * files as bytes. The current directory belongs to the whole process, so objects that overlap must
 * end in reverse order.
 */
#pragma once
// A fresh, empty game directory that is the current directory while the object lives.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class GameDirectory {
 public:
  GameDirectory() : previous(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "skarnfeld-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a string it can change.
    path = mkdtemp(pattern.data());
    std::filesystem::current_path(path);
  }
  ~GameDirectory() {
    std::filesystem::current_path(previous);
    std::error_code ignored;
    // A test may have taken rights away from the directory; remove_all needs them back to empty
    // it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
  }
  // A copy would delete the same directory a second time.
  GameDirectory(const GameDirectory&) = delete;
  GameDirectory& operator=(const GameDirectory&) = delete;

  std::filesystem::path path;

 private:
  std::filesystem::path previous;
};

inline std::vector<uint8_t> fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}
