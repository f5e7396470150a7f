#pragma once
// The runner's script: one item a line, parsed up front so that a bad script is
// refused before the program starts.
#include <stdexcept>
#include <string>
#include <vector>

enum class ScriptKind { type, line, key, shift, mouse, click, expect, after, shot, on };

struct ScriptItem {
  ScriptKind kind;
  std::string text;              // type and line: the keys (line ends in "\r"); key: its code;
                                 // expect and on: the text looked for; shot: the file name
  int x = 0, y = 0;              // mouse
  double seconds = 0;            // after
  int lineNumber = 0;            // in the script file, for messages
  std::vector<ScriptItem> then;  // on: the one item carried out whenever the text appears
};

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The items of a script text, comments and blank lines left out. Throws ScriptError
// naming the line of the first item that cannot be read.
std::vector<ScriptItem> parseScript(const std::string& scriptText);

// The readKey code of a key name (enter, esc, backspace, tab, f1 to f12, up, down,
// left, right), or the empty text for an unknown name.
std::string keyCode(const std::string& name);
