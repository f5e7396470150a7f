/*
 * Gives a test a temporary folder as its current directory, empty or with the shipped city and
 * picture files, and on destruction returns to the previous directory and deletes the folder.
 */
#include "tests/support/game_folder.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

GameFolder::GameFolder(Contents contents) {
  static std::atomic<int> made{0};
  previous = fs::current_path();
  // The process id separates test programs running side by side, the counter the folders within
  // one process.
  folder = fs::temp_directory_path() /
           ("skarnfeld-game-" + std::to_string(getpid()) + "-" + std::to_string(made++));
  fs::remove_all(folder);
  fs::create_directories(folder);
  if (contents == shippedData) {
    for (const auto& entry : fs::directory_iterator(fs::path(SKARNFELD_SOURCE_DIR) / "data")) {
      std::string ext = entry.path().extension().string();
      if (ext == ".CTY" || ext == ".SGF")
        fs::copy_file(entry.path(), folder / entry.path().filename());
    }
  }
  fs::current_path(folder);
}

GameFolder::~GameFolder() {
  // Leaves the folder before deleting it.
  fs::current_path(previous);
  std::error_code ignored;
  // Gives the owner full rights again, since a test may have withdrawn them and the files could
  // then not be removed.
  fs::permissions(folder, fs::perms::owner_all, ignored);
  fs::remove_all(folder, ignored);
}

std::vector<uint8_t> GameFolder::readFile(const std::string& name) const {
  // A file that cannot be opened gives an empty vector.
  std::ifstream in(folder / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void GameFolder::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}
