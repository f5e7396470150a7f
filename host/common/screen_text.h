#pragma once
// Reads the text on the screen back from its pixels, cell by cell, by matching each
// cell against the font in any pair of colours.
#include <functional>
#include <string>

// The visible page as text: one line a text row (trailing blanks removed), each
// cell decoded to its character, '?' where no glyph matches. Empty without a mode.
std::string visibleScreenText();

// The same, reading only the cells for which `shown`(row, column) is true (0-based) and
// leaving the others blank; a cell that matches no glyph reads as `unmatched`.
std::string visibleScreenText(const std::function<bool(int, int)>& shown, char unmatched);
