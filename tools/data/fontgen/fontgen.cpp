// Build-time converter: takes console fonts (PSF) and hand-drawn glyphs and writes the
// C++ source of the PC font, all 256 codes of code page 437 at each cell height.
//
//   fontgen <output.cpp> <drawn_glyphs.txt> <height>=<font.psf>...
//
// A drawn glyph replaces the fonts' one (for codes they lack or show wrongly); each
// other code is taken from the first font that shows it with a glyph of its own.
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
      if (current && int(current->size()) != height)
        throw std::runtime_error(where + "short glyph");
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

bool isBlankCode(int code) {
  return code == 0x00 || code == 0x20 || code == 0xFF;
}

bool isBlank(const std::vector<uint8_t>& rows) {
  for (const uint8_t row : rows)
    if (row != 0) return false;
  return true;
}

// The glyph a font shows for each code of the page (empty where it has none), by the
// code's own code point or else its alternative.
std::vector<std::vector<uint8_t>> glyphsOfCodes(const PsfFont& font) {
  std::vector<std::vector<uint8_t>> shown(256);
  for (int code = 0; code < 256; ++code) {
    for (const char32_t codePoint : {cp437ToUnicode[code], cp437Alternative(uint8_t(code))}) {
      const auto found = font.glyphOf.find(codePoint);
      if (codePoint == 0 || found == font.glyphOf.end()) continue;
      shown[code] = font.glyphs[found->second];
      break;
    }
  }
  return shown;
}

// Fonts stand in a near glyph for symbols they lack (an arrow for a triangle, a single
// line for a double one, a blank), so a glyph the same font also shows for another code,
// or a blank for a code that is not one, is passed over.
bool usable(const std::vector<std::vector<uint8_t>>& shown, int code) {
  if (shown[code].empty()) return false;
  if (isBlankCode(code)) return isBlank(shown[code]);
  if (isBlank(shown[code])) return false;
  for (int other = 0; other < 256; ++other)
    if (other != code && shown[other] == shown[code]) return false;
  return true;
}

// Every code but the blanks must look different, or the screen could not be read back.
void checkDistinct(int height, const std::vector<Glyph>& glyphs) {
  std::map<std::string, int> codeOf;  // glyph rows as bytes
  std::string clashes;
  for (int code = 0; code < 256; ++code) {
    if (isBlankCode(code)) continue;
    const auto [entry, added] =
        codeOf.emplace(std::string(glyphs[code].rows.begin(), glyphs[code].rows.end()), code);
    if (added) continue;
    char text[16];
    std::snprintf(text, sizeof text, " %02X=%02X", entry->second, code);
    clashes += text;
  }
  if (!clashes.empty())
    throw std::runtime_error("equal glyphs at height " + std::to_string(height) + ":" + clashes);
}

std::vector<Glyph> buildHeight(int height, const std::vector<SourceFont>& fonts,
                               const DrawnGlyphs& drawn) {
  std::vector<std::vector<std::vector<uint8_t>>> shown;
  for (const SourceFont& source : fonts) shown.push_back(glyphsOfCodes(source.font));
  std::vector<Glyph> glyphs(256);
  std::string missing;
  for (int code = 0; code < 256; ++code) {
    Glyph& glyph = glyphs[code];
    if (const auto found = drawn.find({height, code}); found != drawn.end()) {
      glyph = {found->second, "drawn"};
      continue;
    }
    for (size_t f = 0; f < fonts.size() && glyph.rows.empty(); ++f)
      if (usable(shown[f], code)) glyph = {shown[f][code], fonts[f].name};
    if (!glyph.rows.empty()) continue;
    char text[8];
    std::snprintf(text, sizeof text, " %02X", code);
    missing += text;
  }
  if (!missing.empty())
    throw std::runtime_error("no glyph at height " + std::to_string(height) + " for" + missing);
  checkDistinct(height, glyphs);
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
    if (equals == std::string::npos)
      throw std::runtime_error("expected <height>=<font>: " + argument);
    const int height = std::stoi(argument.substr(0, equals));
    const std::string path = argument.substr(equals + 1);
    PsfFont font = readPsfFont(path);
    if (font.height != height)
      throw std::runtime_error(path + ": font is " + std::to_string(font.height) + " rows high");
    fonts[height].push_back({std::filesystem::path(path).filename().string(), std::move(font)});
  }
  std::ostringstream out;
  out << "// Generated by fontgen from the console fonts; do not edit.\n"
      << "#include \"pc/internal/font_data.h\"\n\nnamespace pc {\n";
  for (const int height : {8, 14, 16})
    writeTable(out, height, buildHeight(height, fonts[height], drawn));
  out << "\n}  // namespace pc\n";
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
