/*
 * Turns the program's arguments into LaunchOptions and writes the usage, both from one table. Each
 * row pairs an option's description with a function that stores its value, so the parser needs no
 * code for a single option. Parsing goes from left to right, a later option overwriting an earlier
 * one that sets the same field, and the network options are checked together at the end. Whatever
 * cannot be read ends in a UsageError.
 */
#include "host/sdl/command_line.h"

#include <functional>

#include "host/sdl/utf8_path.h"

namespace {

// An empty info.value marks a flag: the parser then refuses a value and calls apply with an empty
// string.
struct Option {
  OptionInfo info;
  std::function<void(LaunchOptions&, const std::string&)> apply;
};

// Built at the first call and kept, so the parser can hold a pointer to a row while it reads the
// option's value.
const std::vector<Option>& options() {
  static const std::vector<Option> table = {
      {{"--help", "", "print this help and exit", "-h"},
       [](LaunchOptions& o, const std::string&) { o.help = true; }},
      {{"--version", "", "print the version and exit"},
       [](LaunchOptions& o, const std::string&) { o.version = true; }},
      {{"--fullscreen", "", "start on the full screen"},
       [](LaunchOptions& o, const std::string&) { o.fullscreen = true; }},
      {{"--window", "", "start in a window"},
       [](LaunchOptions& o, const std::string&) { o.fullscreen = false; }},
      {{"--no-mouse", "", "play without a mouse driver, by keyboard alone"},
       [](LaunchOptions& o, const std::string&) { o.mouse = false; }},
      {{"--speech", "", "speak the game's text, Ctrl+R the screen again"},
       [](LaunchOptions& o, const std::string&) { o.speech = true; }},
      {{"--plain", "", "no help under the picture, and clicks never stand for a key"},
       [](LaunchOptions& o, const std::string&) { o.plain = true; }},
      {{"--folder", "DIR", "play in the game folder DIR"},
       [](LaunchOptions& o, const std::string& value) { o.folder = pathFromUtf8(value); }},
      {{"--host", "", "create a room for a war with another machine, play NATO"},
       [](LaunchOptions& o, const std::string&) { o.net.host = true; }},
      {{"--join", "ROOM",
        "join the room (its code or link) and play the WTO, or take up a seat kept"},
       [](LaunchOptions& o, const std::string& value) { o.net.join = value; }},
      {{"--watch", "ROOM", "watch the room's war (its code or link) without a seat, no menu"},
       [](LaunchOptions& o, const std::string& value) { o.net.watch = value; }},
      {{"--server", "URL", std::string("the server of --host and --join, ") + defaultServerUrl},
       [](LaunchOptions& o, const std::string& value) { o.net.server = value; }},
      {{"--ca", "FILE", "trust the authority of FILE for a wss:// server too"},
       [](LaunchOptions& o, const std::string& value) { o.net.ca = value; }},
  };
  return table;
}

}  // namespace

std::vector<OptionInfo> optionTable() {
  std::vector<OptionInfo> infos;
  for (const Option& option : options()) infos.push_back(option.info);
  return infos;
}

LaunchOptions parseCommandLine(const std::vector<std::string>& arguments) {
  LaunchOptions launch;
  for (size_t k = 0; k < arguments.size(); ++k) {
    std::string name = arguments[k], value;
    // A skarnfeld: link alone is how the desktop and Windows hand the game a link opened.
    if (name.rfind("skarnfeld:", 0) == 0) {
      // The whole link is stored, prefix included, just as --join would store it. This test comes
      // first because the link starts with no dashes and would fail as an unknown option.
      launch.net.join = name;
      continue;
    }
    // Kept apart from the value, since "--folder=" gives a value that is present but empty and
    // must not take the next argument instead.
    bool inlineValue = false;
    if (size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
      inlineValue = true;
    }
    const Option* found = nullptr;
    for (const Option& option : options()) {
      bool alias = !option.info.alias.empty() && option.info.alias == name;
      if (option.info.name == name || alias) found = &option;
    }
    if (!found) throw UsageError("unknown option '" + arguments[k] + "'");
    if (found->info.value.empty()) {
      if (inlineValue) throw UsageError("option '" + name + "' takes no value");
    } else if (!inlineValue) {
      if (k + 1 >= arguments.size()) throw UsageError("option '" + name + "' needs a value");
      // Takes the next argument as it stands, even one that begins with dashes, and moves past it
      // so that the loop does not read it as an option.
      value = arguments[++k];
    }
    found->apply(launch, value);
  }
  // Waits for the whole line, because the options may come in any order and the check looks at
  // them together.
  if (std::string fault = netOptionsFault(launch.net); !fault.empty()) throw UsageError(fault);
  return launch;
}

std::string usageText() {
  std::string text =
      "Usage: skarnfeld [OPTION]... [skarnfeld://HOST:PORT/ROOM]\nVorhaxa: Skarnfeld, a missile "
      "war between NATO and the "
      "WTO.\n\n";
  for (const Option& option : options()) {
    std::string left = "  " + option.info.name;
    if (!option.info.value.empty()) left += " " + option.info.value;
    // Aligns the help at column 18, with at least two blanks before it: "  --folder DIR" has 14
    // characters and is padded to 18, while a left part of 17 would grow to 19.
    left.resize(std::max<size_t>(left.size() + 2, 18), ' ');
    std::string alias = option.info.alias.empty() ? "" : " (also " + option.info.alias + ")";
    text += left + option.info.help + alias + "\n";
  }
  text +=
      "\nA skarnfeld: link alone joins its room, as --join does.\n"
      "\nKeys of the window:\n"
      "  Alt+Enter, F11  switch between the window and the full screen\n"
      "  F12             save a screenshot in the game folder\n"
      "  Tab             held, hurry the game four times as fast\n"
      "  Ctrl+R          with --speech, say the screen again\n"
      "  Ctrl+Up         with --speech, say the announcement before again\n"
      "  Ctrl+Down       with --speech, say the announcement after again\n"
      "  Ctrl+M          mute or unmute the sound\n"
      "  Ctrl+Minus      turn the sound down\n"
      "  Ctrl+Plus       turn the sound up\n";
  return text;
}
