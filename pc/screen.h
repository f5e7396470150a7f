#pragma once
// The device services: the only way the game draws, prints, sounds, reads keys,
// time and random numbers, or touches files and the printer.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Screen set-up
void setScreenMode(int mode);
void setScreenMode(int mode, int activePage, int visiblePage);
void setPages(int activePage, int visiblePage);
void clearScreen();
void clearGraphicsArea();
void setColor(int foreground);
void setColor(int foreground, int background);
int currentScreenMode();  // 0 before any mode is set
// Runs `draw` with the visible page as the active page, then makes the page that was
// active active again (for the error box, which must be seen).
void drawOnVisiblePage(const std::function<void()>& draw);
// The program waits for the next refresh of the display (a vertical retrace).
void waitRetrace();

// Text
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

// Lines and points; colour -1 means the foreground colour.
void plot(double x, double y, int colour = -1);
void drawLine(double x1, double y1, double x2, double y2, int colour = -1);
void fillBox(double x1, double y1, double x2, double y2, int colour = -1);

// Keyboard
std::string readKey();
// Whether a key waits in the type-ahead buffer; it stays there.
bool keyWaiting();
enum class InputForm { wholeLine, singleItem };
struct InputOptions {
  InputForm form = InputForm::wholeLine;
  bool questionMark = false;
  bool stayOnLine = false;
};
std::string inputLine(const std::string& prompt, InputOptions options);

// Time and random numbers
float timerSeconds();
void sleepSeconds(int seconds);
float randomUnit();
void seedRandom(double x);

// Drawing
void drawCircle(double cx, double cy, double radius, int colour = -1);
void drawCircle(double cx, double cy, double radius, int colour, double startAngle,
                double endAngle);
void floodFill(double x, double y, int paint, int border = -1);
void drawMacro(const std::string& commands);
struct ScreenBlock {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};
enum class PutAction { pset, preset, orBits, andBits, xorBits };
ScreenBlock saveBlock(double x1, double y1, double x2, double y2);
void putBlock(double x, double y, const ScreenBlock& block, PutAction action);

// Sound
void beep();
void playTone(int frequency, double durationTicks);

// Files and printer
enum class FileKind { record, byte };
void openFile(const std::string& name, int number, FileKind kind, int recordLength = 1);
void readRecord(int number, std::span<uint8_t> buffer);
void readRecord(int number, int32_t recordNo, std::span<uint8_t> buffer);
void writeRecord(int number, std::span<const uint8_t> buffer);
void writeRecord(int number, int32_t recordNo, std::span<const uint8_t> buffer);
int32_t fileLength(int number);
void closeFiles(int number);
void closeFiles();
void deleteFile(const std::string& name);
void printerLine(const std::string& text);
void printerLine(const std::string& templ, const std::vector<UsingValue>& values);

// Clock ticks per second of the PC's time-of-day clock.
constexpr double ticksPerSecond = 18.2;
