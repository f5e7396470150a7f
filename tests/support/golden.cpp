/*
 * Compares screens and text with stored files, or rewrites those files when the environment asks
 * for it. The difference helpers describe what is wrong and return an empty string when both sides
 * agree; a description makes the actual output land beside the expected file and fails the test.
 * Failures go through ADD_FAILURE, so the test carries on and later comparisons still run. An
 * update returns before anything is compared, and both an update and a match delete actual files
 * left by an earlier run.
 */
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "host/common/png_image.h"
#include "host/common/screen_text.h"

namespace fs = std::filesystem;

namespace {

fs::path goldenPath(const std::string& name, const std::string& extension) {
  return fs::path(SKARNFELD_SOURCE_DIR) / "tests" / "golden" / (name + extension);
}

// The value must be exactly 1; an unset variable or another value means comparing.
bool updating() {
  const char* value = std::getenv("SKARNFELD_UPDATE_GOLDEN");
  return value && std::string(value) == "1";
}

// A golden text file holds the text followed by one line end, so that editors leave it be.
std::optional<std::string> readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), {}};
  // Takes off just the one line end that writeText adds, so a text that has its own keeps it:
  // "a\n" is stored as "a\n\n" and comes back as "a\n".
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text << '\n';
  // Flushing here brings a failed write to light; left to the destructor, the error would go
  // unnoticed.
  if (!out.flush()) throw std::runtime_error(path.string() + ": cannot write");
}

// Screens have at most 256 colours, so they are kept as small indexed files.
void writeImage(const fs::path& path, const RgbImage& image) {
  fs::create_directories(path.parent_path());
  std::map<uint32_t, uint8_t> indexOf;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indices;
  indices.reserve(image.pixels.size());
  for (const uint32_t colour : image.pixels) {
    // emplace leaves an existing entry alone, so a colour keeps the index of its first appearance
    // and equal images give equal palettes.
    auto [entry, added] = indexOf.emplace(colour, uint8_t(palette.size()));
    if (added) {
      // A 257th colour has no 8-bit index, so the whole image is written as RGB instead. The index
      // made for it above has wrapped to 0, but this return comes before its use.
      if (palette.size() == 256) return writeRgbPng(path.string(), image);
      palette.push_back(colour);
    }
    indices.push_back(entry->second);
  }
  writeIndexedPng(path.string(), image.width, image.height, palette, indices);
}

std::string imageDifference(const fs::path& path, const RgbImage& actual) {
  if (!fs::exists(path)) return path.filename().string() + " is missing";
  RgbImage expected;
  try {
    expected = readPng(path.string());
  } catch (const std::exception& error) {
    // An unreadable golden image becomes a description like the others, so the caller still writes
    // the actual files.
    return error.what();
  }
  std::ostringstream out;
  if (expected.width != actual.width || expected.height != actual.height) {
    out << "image is " << actual.width << "x" << actual.height << ", expected " << expected.width
        << "x" << expected.height;
    return out.str();
  }
  // The loop runs from the last pixel to the first, so `first` ends as the lowest differing index.
  // Pixels lie row by row: in an image 640 wide, index 1290 is reported as (10, 2).
  size_t differing = 0, first = 0;
  for (size_t i = actual.pixels.size(); i-- > 0;)
    if (actual.pixels[i] != expected.pixels[i]) differing++, first = i;
  if (differing == 0) return "";
  out << differing << (differing == 1 ? " pixel differs" : " pixels differ") << ", the first at ("
      << first % actual.width << ", " << first / actual.width << ")";
  return out.str();
}

std::string textDifference(const fs::path& path, const std::string& actual) {
  const std::optional<std::string> expected = readText(path);
  if (!expected) return path.filename().string() + " is missing";
  if (*expected == actual) return "";
  std::istringstream expectedLines(*expected), actualLines(actual);
  std::string expectedLine, actualLine;
  for (int line = 1;; ++line) {
    const bool moreExpected = bool(std::getline(expectedLines, expectedLine));
    const bool moreActual = bool(std::getline(actualLines, actualLine));
    // Every line matched although the strings differ, because getline does not tell whether the
    // last line was ended: "a" against "a\n" comes here.
    if (!moreExpected && !moreActual) return "text differs in its closing line end";
    // The text that runs out first shows a marker, so the report still has two sides to set
    // against each other.
    if (!moreExpected) expectedLine = "<end>";
    if (!moreActual) actualLine = "<end>";
    if (expectedLine != actualLine)
      return "text differs at line " + std::to_string(line) + ":\n  expected: " + expectedLine +
             "\n  actual:   " + actualLine;
  }
}

// Having nothing to remove is the usual case, so errors are dropped.
void removeStale(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

void expectGoldenScreen(const std::string& name) {
  const RgbImage image = visiblePageImage();
  if (image.pixels.empty()) {
    ADD_FAILURE() << "golden screen " << name << ": no screen mode is set";
    return;
  }
  const std::string text = visibleScreenText();
  const fs::path png = goldenPath(name, ".png"), txt = goldenPath(name, ".txt");
  const fs::path actualPng = goldenPath(name, ".actual.png"),
                 actualTxt = goldenPath(name, ".actual.txt");
  if (updating()) {
    writeImage(png, image);
    writeText(txt, text);
    removeStale(actualPng);
    removeStale(actualTxt);
    return;
  }
  // Image and text are both compared before anything is reported, so one failure names both
  // problems.
  std::string problems = imageDifference(png, image);
  const std::string textProblem = textDifference(txt, text);
  if (!problems.empty() && !textProblem.empty()) problems += "; ";
  problems += textProblem;
  if (problems.empty()) {
    removeStale(actualPng);
    removeStale(actualTxt);
    return;
  }
  writeImage(actualPng, image);
  writeText(actualTxt, text);
  ADD_FAILURE() << "golden screen " << name << ": " << problems << "\n  expected " << png.string()
                << " and " << txt.filename().string() << "\n  actual written to "
                << actualPng.string() << " and " << actualTxt.filename().string()
                << "\n  (SKARNFELD_UPDATE_GOLDEN=1 accepts the actual screen)";
}

void expectGoldenText(const std::string& name, const std::string& text) {
  const fs::path txt = goldenPath(name, ".txt"), actualTxt = goldenPath(name, ".actual.txt");
  if (updating()) {
    writeText(txt, text);
    removeStale(actualTxt);
    return;
  }
  const std::string problem = textDifference(txt, text);
  if (problem.empty()) {
    removeStale(actualTxt);
    return;
  }
  writeText(actualTxt, text);
  ADD_FAILURE() << "golden text " << name << ": " << problem << "\n  expected " << txt.string()
                << "\n  actual written to " << actualTxt.string()
                << "\n  (SKARNFELD_UPDATE_GOLDEN=1 accepts the actual text)";
}
