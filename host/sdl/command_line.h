#pragma once
// The options of `skarnfeld`, read from one table that also writes the usage, so that
// an option is added in one place.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/net/net_link.h"

struct LaunchOptions {
  bool help = false;
  bool version = false;
  std::optional<bool> fullscreen;  // unset: as remembered from the last run
  bool mouse = true;
  bool speech = false;  // the game's text spoken through speech-dispatcher
  bool plain = false;   // no help line at a long wait, no click for a key
  std::optional<std::filesystem::path> folder;
  NetOptions net;  // --server, --host, --join, --watch: a war with another machine
};

// A command line that cannot be read; what() names the offending option.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OptionInfo {
  std::string name;        // "--folder"
  std::string value;       // "DIR", empty for a flag
  std::string help;        // one line
  std::string alias = "";  // "-h", empty for none
};

// The options in the order the usage lists them.
std::vector<OptionInfo> optionTable();
LaunchOptions parseCommandLine(const std::vector<std::string>& arguments);
// The usage as --help prints it.
std::string usageText();
