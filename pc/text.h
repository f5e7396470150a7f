#pragma once
// Text in the character cells of the active page, and PRINT USING's number formats.
#include <string>
#include <vector>

namespace pc {

void locate(int row);
void locate(int row, int column);
int cursorRow();
int cursorColumn();
void printText(const std::string& text, bool endLine);
std::string numberText(long long n);

// A value for printUsing: a text or a whole number.
struct UsingValue {
  UsingValue(const std::string& t) : isText(true), text(t) {}
  UsingValue(const char* t) : isText(true), text(t) {}
  UsingValue(long long n) : number(n) {}
  UsingValue(long n) : number(n) {}
  UsingValue(int n) : number(n) {}
  bool isText = false;
  std::string text;
  long long number = 0;
};
std::string formatUsing(const std::string& templ, const std::vector<UsingValue>& values);
void printUsing(const std::string& templ, const std::vector<UsingValue>& values, bool endLine);
void setTextWindow(int top, int bottom);
void setTextWindow();

}  // namespace pc
