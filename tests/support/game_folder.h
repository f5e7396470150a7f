#pragma once
// A fresh folder for one test run of the game, made the current directory while the
// fixture lives. With the data it holds copies of the shipped city files and pictures.
#include <filesystem>
#include <string>
#include <vector>

class GameFolder {
 public:
  enum Contents { empty, shippedData };
  explicit GameFolder(Contents contents = shippedData);
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::filesystem::path& path() const { return folder; }
  std::vector<uint8_t> readFile(const std::string& name) const;
  void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::filesystem::path folder, previous;
};
