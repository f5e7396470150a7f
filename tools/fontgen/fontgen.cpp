// Build-time converter: takes console fonts (PSF) and hand-drawn glyphs and writes the
// C++ source of the PC font, all 256 codes of code page 437 at each cell height.
//
//   fontgen <output.cpp> <drawn_glyphs.txt> <height>=<font.psf>...
//
// For each code the fonts are tried in the order given; the drawn glyphs fill the
// codes none of them has.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cp437.h"
#include "psf_font.h"

namespace {

struct SourceFont {
  std::string name;
  PsfFont font;
};

struct Glyph {
  std::vector<uint8_t> rows;
  std::string source;
};

using DrawnGlyphs = std::map<std::pair<int, int>, std::vector<uint8_t>>;  // (height, code)

std::string trimmed(const std::string& line) {
  const std::string noComment = line.substr(0, line.find('#'));
  const size_t first = noComment.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return noComment.substr(first, noComment.find_last_not_of(" \t\r") - first + 1);
}

DrawnGlyphs readDrawnGlyphs(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot open");
  DrawnGlyphs glyphs;
  std::vector<uint8_t>* current = nullptr;
  int height = 0, lineNumber = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::string text = trimmed(line);
    const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
    if (text.empty()) continue;
    if (text.rfind("glyph ", 0) == 0) {
      if (current && int(current->size()) != height) throw std::runtime_error(where + "short glyph");
      int code = 0;
      std::istringstream fields(text.substr(6));
      if (!(fields >> height >> std::hex >> code) || code < 0 || code > 255)
        throw std::runtime_error(where + "bad glyph header");
      current = &glyphs[{height, code}];
      continue;
    }
    if (!current || int(current->size()) == height || text.size() != 8 ||
        text.find_first_not_of("X.") != std::string::npos)
      throw std::runtime_error(where + "expected a row of 8 'X' or '.'");
    uint8_t row = 0;
    for (int x = 0; x < 8; ++x)
      if (text[x] == 'X') row |= uint8_t(0x80 >> x);
    current->push_back(row);
  }
  if (current && int(current->size()) != height) throw std::runtime_error(path + ": short glyph");
  return glyphs;
}

bool findInFonts(const std::vector<SourceFont>& fonts, char32_t codePoint, Glyph& glyph) {
  for (const SourceFont& source : fonts) {
    const auto found = source.font.glyphOf.find(codePoint);
    if (found == source.font.glyphOf.end()) continue;
    glyph = {source.font.glyphs[found->second], source.name};
    return true;
  }
  return false;
}

std::vector<Glyph> buildHeight(int height, const std::vector<SourceFont>& fonts,
                               const DrawnGlyphs& drawn) {
  std::vector<Glyph> glyphs(256);
  std::string missing;
  for (int code = 0; code < 256; ++code) {
    Glyph& glyph = glyphs[code];
    if (findInFonts(fonts, cp437ToUnicode[code], glyph)) continue;
    const char32_t alternative = cp437Alternative(uint8_t(code));
    if (alternative != 0 && findInFonts(fonts, alternative, glyph)) continue;
    const auto found = drawn.find({height, code});
    if (found != drawn.end()) {
      glyph = {found->second, "drawn"};
      continue;
    }
    char text[8];
    std::snprintf(text, sizeof text, " %02X", code);
    missing += text;
  }
  if (!missing.empty())
    throw std::runtime_error("no glyph at height " + std::to_string(height) + " for" + missing);
  return glyphs;
}

void writeTable(std::ostream& out, int height, const std::vector<Glyph>& glyphs) {
  out << "\nconst uint8_t fontRows" << height << "[256][" << height << "] = {\n";
  for (int code = 0; code < 256; ++code) {
    out << "    {";
    for (int r = 0; r < height; ++r) {
      char text[8];
      std::snprintf(text, sizeof text, "%s0x%02X", r ? ", " : "", glyphs[code].rows[r]);
      out << text;
    }
    char comment[32];
    std::snprintf(comment, sizeof comment, "},  // %02X ", code);
    out << comment << glyphs[code].source << "\n";
  }
  out << "};\n";
}

int run(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: fontgen <output.cpp> <drawn_glyphs.txt> <height>=<font.psf>...\n");
    return 2;
  }
  const DrawnGlyphs drawn = readDrawnGlyphs(argv[2]);
  std::map<int, std::vector<SourceFont>> fonts;  // by height
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    const size_t equals = argument.find('=');
    if (equals == std::string::npos) throw std::runtime_error("expected <height>=<font>: " + argument);
    const int height = std::stoi(argument.substr(0, equals));
    const std::string path = argument.substr(equals + 1);
    PsfFont font = readPsfFont(path);
    if (font.height != height)
      throw std::runtime_error(path + ": font is " + std::to_string(font.height) + " rows high");
    fonts[height].push_back({std::filesystem::path(path).filename().string(), std::move(font)});
  }
  std::ostringstream out;
  out << "// Generated by fontgen from the console fonts; do not edit.\n"
      << "#include \"display/font_data.h\"\n";
  for (const int height : {8, 14, 16}) writeTable(out, height, buildHeight(height, fonts[height], drawn));
  std::ofstream file(argv[1], std::ios::binary);
  file << out.str();
  if (!file.flush()) throw std::runtime_error(std::string(argv[1]) + ": cannot write");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fontgen: %s\n", error.what());
    return 1;
  }
}
