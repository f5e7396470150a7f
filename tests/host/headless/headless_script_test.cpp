
/*
 * Checks the script parser alone, with no host or running program. parseScript turns text into a
 * list of items, and the tables compare the kind, text, numbers and nested item of each with what
 * the line should give. Bad lines must raise a ScriptError that names the line.
 */
#include "host/headless/headless_script.h"

#include <gtest/gtest.h>

namespace {

// Extended keys are a zero character followed by the scan code. The length is given explicitly
// because a literal "\0" would convert to an empty string.
std::string extended(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

TEST(HeadlessScript, ReadsEveryKindOfItem) {
  // Text after the one blank that follows the item's name is kept whole, so a second blank, a
  // trailing blank and a leading # all belong to it. "line" adds the Enter and may stand without
  // text. Key names are read in either case. Scan codes run on to 68 for F10, while F11 and F12
  // are 133 and 134.
  struct Case {
    const char* line;
    ScriptKind kind;
    std::string text;
    int x = 0, y = 0;
    double seconds = 0;
  } cases[] = {
      {"type Moscow", ScriptKind::type, "Moscow"},
      {"type  two blanks, a comma ", ScriptKind::type, " two blanks, a comma "},
      {"type #not a comment", ScriptKind::type, "#not a comment"},
      {"line 6", ScriptKind::line, "6\r"},
      {"line", ScriptKind::line, "\r"},
      {"line ", ScriptKind::line, "\r"},
      {"  line y", ScriptKind::line, "y\r"},
      {"key enter", ScriptKind::key, "\r"},
      {"key esc", ScriptKind::key, "\x1b"},
      {"key backspace", ScriptKind::key, "\b"},
      {"key tab", ScriptKind::key, "\t"},
      {"key F1", ScriptKind::key, extended(59)},
      {"key f10", ScriptKind::key, extended(68)},
      {"key f11", ScriptKind::key, extended(133)},
      {"key f12", ScriptKind::key, extended(134)},
      {"key up", ScriptKind::key, extended(72)},
      {"key down", ScriptKind::key, extended(80)},
      {"key left", ScriptKind::key, extended(75)},
      {"key right", ScriptKind::key, extended(77)},
      {"key shift", ScriptKind::shift, ""},
      {"mouse 320 175", ScriptKind::mouse, "", 320, 175},
      {"click", ScriptKind::click, ""},
      {"expect Enter number of option", ScriptKind::expect, "Enter number of option"},
      {"after 2.5", ScriptKind::after, "", 0, 0, 2.5},
      {"after 0", ScriptKind::after, ""},
      {"shot menu", ScriptKind::shot, "menu"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptItem> items = parseScript(c.line);
    // A fatal check, since the lines below index the first item.
    ASSERT_EQ(items.size(), 1u) << c.line;
    EXPECT_EQ(items[0].kind, c.kind) << c.line;
    EXPECT_EQ(items[0].text, c.text) << c.line;
    EXPECT_EQ(items[0].x, c.x) << c.line;
    EXPECT_EQ(items[0].y, c.y) << c.line;
    EXPECT_DOUBLE_EQ(items[0].seconds, c.seconds) << c.line;
  }
}

TEST(HeadlessScript, ReadsOnItemsUpToTheFirstColonAndBlank) {
  // The text ends at the first colon followed by a blank. In "Error:: line y" that is the second
  // colon, so the first stays in the text, while the colon in "line a: b" comes later and belongs
  // to the nested item. An extra blank before the text is kept, and those before the item are
  // dropped.
  struct Case {
    const char* line;
    std::string text;
    ScriptKind then;
    std::string thenText;
  } cases[] = {
      {"on Press any key when corrected: key enter", "Press any key when corrected",
       ScriptKind::key, "\r"},
      {"on Error:: line y", "Error:", ScriptKind::line, "y\r"},
      {"on Out of paper: line a: b", "Out of paper", ScriptKind::line, "a: b\r"},
      {"on  two blanks:   type x", " two blanks", ScriptKind::type, "x"},
      {"on Menu: shot menu", "Menu", ScriptKind::shot, "menu"},
      {"on Menu: key shift", "Menu", ScriptKind::shift, ""},
      {"on Menu: click", "Menu", ScriptKind::click, ""},
  };
  for (const Case& c : cases) {
    std::vector<ScriptItem> items = parseScript(c.line);
    ASSERT_EQ(items.size(), 1u) << c.line;
    EXPECT_EQ(items[0].kind, ScriptKind::on) << c.line;
    EXPECT_EQ(items[0].text, c.text) << c.line;
    ASSERT_EQ(items[0].then.size(), 1u) << c.line;
    EXPECT_EQ(items[0].then[0].kind, c.then) << c.line;
    EXPECT_EQ(items[0].then[0].text, c.thenText) << c.line;
  }
}

TEST(HeadlessScript, SkipsCommentsAndBlankLinesAndNumbersTheRest) {
  std::vector<ScriptItem> items =
      parseScript("# the menu\n\n   \n  # indented comment\nline 6\r\nexpect Do you really\n");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "6\r") << "the CR of a CR LF line end is not typed";
  EXPECT_EQ(items[0].lineNumber, 5);
  EXPECT_EQ(items[1].lineNumber, 6);
}

TEST(HeadlessScript, RefusesBadLinesNamingTheLine) {
  // "type" needs a text, although "line" does not. Item names must be in lower case, unlike key
  // names. "after inf" is refused because the delay has to be finite.
  const char* bad[] = {
      "typo hello", "type",       "type ",       "expect",        "shot",
      "key",        "key f13",    "key f0",      "key enter esc", "mouse 10",
      "mouse 10 x", "mouse -1 5", "mouse 1 2 3", "click now",     "after",
      "after -1",   "after soon", "after inf",   "Line 6",
  };
  // `on` needs a text, ": " and one item that gives input or takes a shot.
  const char* badOn[] = {
      "on",
      "on ",
      "on Error",
      "on : key enter",
      "on Error:key enter",
      "on Error: ",
      "on Error: press 6",
      "on Error: key f13",
      "on Error: after 1",
      "on Error: expect Menu",
      "on Error: on Menu: key enter",
  };
  std::vector<const char*> lines(std::begin(bad), std::end(bad));
  lines.insert(lines.end(), std::begin(badOn), std::end(badOn));
  for (const char* line : lines) {
    std::string script = std::string("line 1\n") + line + "\n";
    try {
      parseScript(script);
      // Reached only when the parser accepts the line. The failure is not fatal, so the remaining
      // lines are still tried.
      ADD_FAILURE() << "accepted: " << line;
    } catch (const ScriptError& error) {
      EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
