#pragma once
// Header-only: the options that a program's usage, man page and documents list, each as
// "--name VALUE" or "--name", sorted, so that the tests can hold the listings in step.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

// The options that `pattern` finds in `text`: its first group the name, its second, when
// matched, the value.
inline std::vector<std::string> optionsMatching(const std::string& text,
                                                const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex expression(pattern);
  for (std::sregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it) {
    std::string entry = (*it)[1];
    if ((*it)[2].matched && (*it)[2].length() > 0) entry += " " + (*it)[2].str();
    found.push_back(entry);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The text from the line `heading` up to the next line starting with `next`, or the end.
inline std::string sectionOf(const std::string& text, const std::string& heading,
                             const std::string& next) {
  const size_t start = text.find(heading);
  if (start == std::string::npos) return "";
  const size_t end = text.find("\n" + next, start + heading.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The options of a man page's OPTIONS section: ".TP" then ".B --help", or
// ".BI --listen " HOST" : PORT" for "--listen HOST:PORT".
inline std::vector<std::string> manPageOptions(const std::string& man) {
  const std::string section =
      std::regex_replace(sectionOf(man, ".SH OPTIONS", ".SH"), std::regex(R"(\\-)"), "-");
  std::vector<std::string> found;
  const std::regex item(R"(\.TP\n\.BI? (--[a-z-]+)([^\n]*))");
  for (std::sregex_iterator it(section.begin(), section.end(), item), end; it != end; ++it) {
    std::string value = (*it)[2];
    std::erase_if(value, [](char c) { return c == '"' || c == ' '; });
    found.push_back((*it)[1].str() + (value.empty() ? "" : " " + value));
  }
  std::sort(found.begin(), found.end());
  return found;
}
