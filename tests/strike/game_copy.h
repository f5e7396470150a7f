#pragma once
// A copy of the shipped data folder in a folder of its own, for tests that load cities
// and pictures.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace strike_test {

namespace fs = std::filesystem;

// The copy is the current directory while the object lives.
class GameCopy {
 public:
  GameCopy() : previous(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "skarnfeld-strike-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    for (const fs::directory_entry& file :
         fs::directory_iterator(fs::path(SKARNFELD_SOURCE_DIR) / "data"))
      fs::copy_file(file.path(), folder / file.path().filename());
    fs::current_path(folder);
  }
  ~GameCopy() {
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

 private:
  fs::path previous, folder;
};

}  // namespace strike_test
