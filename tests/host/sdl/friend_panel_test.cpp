// The "Play a friend" panel: its keys, clicks, lines and what it says, and in the window:
// F2 opens it over the dimmed picture, the game sees none of its keys or clicks, and its
// Host and Join set up a link.
#include "host/sdl/friend_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/sdl/help_line.h"
#include "pc/draw.h"
#include "pc/screen.h"
#include "pc/text.h"
#include "tests/host/sdl/sdl_fixture.h"

namespace {

// One thing the player does: a key (with its modifiers), typed text or a click on a line.
struct Step {
  // Looked at only when neither `text` nor `line` is set.
  SDL_Keycode key = 0;
  uint16_t modifiers = 0;
  // The pointer is kept as it is, so the text must outlive the step; the cases pass string
  // literals.
  const char* text = nullptr;
  // Optional because 0 is a line of its own, the title, and cannot stand for "no click".
  std::optional<int> line;
};
Step key(SDL_Keycode code, uint16_t modifiers = 0) {
  return {code, modifiers, nullptr, std::nullopt};
}
Step text(const char* typed) {
  return {0, 0, typed, std::nullopt};
}
// The lines of the panel as lines() draws them.
enum PanelLine { titleLine = 0, serverLine = 2, hostLine, joinLine, closeLine };
// The line is a PanelLine, or -1 for a click beside the lines. hostLine is 3, as it follows
// serverLine, which is 2.
Step click(int line) {
  return {0, 0, nullptr, line};
}

// Each case plays its steps on a new panel whose server is "old.example:1". S types on after what
// is there: "s", "0" and "00" make "old.example:1000". Of " a b\n" only "ab" is taken, and the two
// bytes of an accented letter add nothing.
TEST(FriendPanel, KeysTypeIntoItsLinesChooseAndClose) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // The server's text after the last step.
    const char* server;
    const char* code;
    // The line still being typed into at the end, or none once Enter, Esc or a choice has left it.
    FriendPanel::Field field;
    FriendPanel::Request last;  // what the last step asked for
    bool shown;
  } cases[] = {
      {"S types on after the server, Enter ends it",
       {text("s"), text("0"), text("00"), key(SDLK_RETURN)},
       "old.example:1000",
       "",
       FriendPanel::Field::none,
       FriendPanel::Request::none,
       true},
      {"letters in the server's line are typed, not chosen",
       {text("S"), text("h"), text("j"), text("s")},
       "old.example:1hjs",
       "",
       FriendPanel::Field::server,
       FriendPanel::Request::none,
       true},
      {"backspace erases a character a time",
       {text("s"), key(SDLK_BACKSPACE), key(SDLK_BACKSPACE), key(SDLK_BACKSPACE)},
       "old.exampl",
       "",
       FriendPanel::Field::server,
       FriendPanel::Request::none,
       true},
      {"backspace on an empty line does nothing",
       {text("j"), key(SDLK_BACKSPACE), text("ab"), key(SDLK_BACKSPACE)},
       "old.example:1",
       "a",
       FriendPanel::Field::code,
       FriendPanel::Request::none,
       true},
      {"H hosts",
       {text("H")},
       "old.example:1",
       "",
       FriendPanel::Field::none,
       FriendPanel::Request::host,
       true},
      {"h hosts",
       {text("h")},
       "old.example:1",
       "",
       FriendPanel::Field::none,
       FriendPanel::Request::host,
       true},
      {"J takes a code and Enter joins",
       {text("j"), text("k7qm"), text("-2xpa"), key(SDLK_KP_ENTER)},
       "old.example:1",
       "k7qm-2xpa",
       FriendPanel::Field::none,
       FriendPanel::Request::join,
       true},
      {"Enter on an empty code joins nothing",
       {text("J"), key(SDLK_RETURN)},
       "old.example:1",
       "",
       FriendPanel::Field::none,
       FriendPanel::Request::none,
       true},
      {"Ctrl+V outside the lines starts a join with the link",
       {key(SDLK_v, KMOD_LCTRL)},
       "old.example:1",
       "skarnfeld://127.0.0.1:9000/K7QM-2XPA",
       FriendPanel::Field::code,
       FriendPanel::Request::none,
       true},
      {"Ctrl+V in the server's line pastes there",
       {text("s"), key(SDLK_v, KMOD_RCTRL)},
       "old.example:1skarnfeld://127.0.0.1:9000/K7QM-2XPA",
       "",
       FriendPanel::Field::server,
       FriendPanel::Request::none,
       true},
      {"V without Ctrl is no paste",
       {key(SDLK_v)},
       "old.example:1",
       "",
       FriendPanel::Field::none,
       FriendPanel::Request::none,
       true},
      {"Esc leaves the line, a second Esc closes",
       {text("j"), text("ab"), key(SDLK_ESCAPE)},
       "old.example:1",
       "ab",
       FriendPanel::Field::none,
       FriendPanel::Request::none,
       true},
      {"Esc outside the lines closes",
       {text("s"), key(SDLK_ESCAPE), key(SDLK_ESCAPE)},
       "old.example:1",
       "",
       FriendPanel::Field::none,
       FriendPanel::Request::none,
       false},
      {"other letters and blanks choose nothing",
       {text("x"), text(" "), text("3")},
       "old.example:1",
       "",
       FriendPanel::Field::none,
       FriendPanel::Request::none,
       true},
      {"a click on the server's line types into it",
       {click(serverLine), text("2")},
       "old.example:12",
       "",
       FriendPanel::Field::server,
       FriendPanel::Request::none,
       true},
      {"a click on Host hosts, even from a line typed into",
       {click(serverLine), click(hostLine)},
       "old.example:1",
       "",
       FriendPanel::Field::none,
       FriendPanel::Request::host,
       true},
      {"a click on Join types into it, a second one joins",
       {click(joinLine), text("k7qm2xpa"), click(joinLine)},
       "old.example:1",
       "k7qm2xpa",
       FriendPanel::Field::none,
       FriendPanel::Request::join,
       true},
      {"a click on an empty Join joins nothing",
       {click(joinLine), click(joinLine)},
       "old.example:1",
       "",
       FriendPanel::Field::code,
       FriendPanel::Request::none,
       true},
      {"a click on Esc closes",
       {text("j"), click(closeLine)},
       "old.example:1",
       "",
       FriendPanel::Field::none,
       FriendPanel::Request::none,
       false},
      {"a click on the title or beside the lines does nothing",
       {click(titleLine), click(-1)},
       "old.example:1",
       "",
       FriendPanel::Field::none,
       FriendPanel::Request::none,
       true},
      {"blanks and line breaks are not typed",
       {text("s"), text(" a b\n"), text("\xc3\xa9")},
       "old.example:1ab",
       "",
       FriendPanel::Field::server,
       FriendPanel::Request::none,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clipboard as a player leaves it after copying a link: with a line break.
    FriendPanel panel("old.example:1", [] { return "skarnfeld://127.0.0.1:9000/K7QM-2XPA\n"; });
    panel.show();
    // Overwritten by every step, so a request made by an earlier step is not seen; a case has to
    // end on the step it is about.
    FriendPanel::Request last = FriendPanel::Request::none;
    for (const Step& step : c.steps)
      last = step.line   ? panel.click(*step.line)
             : step.text ? panel.type(step.text)
                         : panel.press(step.key, step.modifiers);
    EXPECT_EQ(panel.server(), c.server);
    // The clipboard ends in a line break and the expected codes do not, so this also checks that
    // pasting drops it.
    EXPECT_EQ(panel.code(), c.code);
    EXPECT_EQ(panel.field(), c.field);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(panel.shown(), c.shown);
  }
}

TEST(FriendPanel, ItsLinesShowTheLineTypedIntoTheStatusAndTheRoom) {
  // No clipboard is given, since nothing in this test pastes.
  FriendPanel panel("", {});
  panel.show();
  // The first text chooses the server's line; only the next one is typed into it.
  panel.type("s");
  panel.type("h.example");
  std::vector<std::string> lines = panel.lines();
  // The underscore at the end marks the line being typed into. Join's line, which is not, has
  // none.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "S  Server: h.example_"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "J  Join a war: "), lines.end());
  // Enter ends the typing, so the same line is expected without its underscore below.
  panel.press(SDLK_RETURN, 0);
  panel.say("Waiting for the friend");
  panel.showRoom("K7QM-2XPA", "skarnfeld://h.example/K7QM-2XPA");
  // The earlier lines are a copy and do not follow the panel, so they are asked for again.
  lines = panel.lines();
  for (const char* line : {"S  Server: h.example", "H  Host a war", "Waiting for the friend",
                           "Room K7QM-2XPA", "skarnfeld://h.example/K7QM-2XPA"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

// Said when it opens, then only what a key or the link changed; again whole once reopened.
TEST(FriendPanel, SaysItsLinesWhenShownAndThenWhatChanges) {
  // One panel goes through all the cases, so their order matters: each change starts from what the
  // earlier ones left. "K7QM", typed without being said, turns up in Join's line when the panel is
  // shown again.
  FriendPanel panel("h.example", {});
  struct Case {
    const char* name;
    std::function<void()> change;
    // The exact news expected after the change, its lines joined by line breaks, or empty when
    // there is nothing to say.
    const char* said;
  } cases[] = {
      {"shown", [&] { panel.show(); },
       "Play a friend\nS  Server: h.example\nH  Host a war\nJ  Join a war: \nEsc  Close"},
      {"nothing new", [] {}, ""},
      {"J types into Join's line", [&] { panel.type("j"); }, "J  Join a war: "},
      {"what is typed is not said", [&] { panel.type("K7QM"); }, ""},
      {"the link's state", [&] { panel.say("Connecting to the server"); },
       "Connecting to the server"},
      {"the same state", [&] { panel.say("Connecting to the server"); }, ""},
      {"the room made", [&] { panel.showRoom("K7QM-2XPA", "skarnfeld://h.example/K7QM-2XPA"); },
       "Room K7QM-2XPA\nskarnfeld://h.example/K7QM-2XPA"},
      {"a new state only", [&] { panel.say("Waiting for the friend"); }, "Waiting for the friend"},
      {"hidden", [&] { panel.hide(); }, ""},
      {"shown again whole", [&] { panel.show(); },
       "Play a friend\nS  Server: h.example\nH  Host a war\nJ  Join a war: K7QM\nEsc  "
       "Close\nWaiting for the friend\nRoom K7QM-2XPA\nskarnfeld://h.example/K7QM-2XPA"},
  };
  for (const Case& c : cases) {
    c.change();
    // Taking the news also uses it up: the case right after "shown" changes nothing and must get
    // an empty string.
    EXPECT_EQ(panel.takeNews(), c.said) << c.name;
  }
}

// Lays the same two lines out at several sizes, the last of them an uneven one, and checks the
// box, the ink in it and the way back from a point to a line.
TEST(FriendPanel, TheLayoutFitsTheOutputAndLightsOnlyInsideTheBox) {
  const std::vector<std::string> lines = {"Play a friend", "skarnfeld://127.0.0.1:8765/K7QM-2XPA"};
  for (auto [width, height] : {std::pair{640, 480}, {1920, 1080}, {320, 240}, {869, 652}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    PanelLayout layout = layOutPanel(width, height, lines);
    // The checks below measure from the box, so they make sense only if there is one.
    ASSERT_GT(layout.box.w, 0);
    EXPECT_GE(layout.box.x, 0);
    EXPECT_GE(layout.box.y, 0);
    EXPECT_LE(layout.box.x + layout.box.w, width);
    EXPECT_LE(layout.box.y + layout.box.h, height);
    // Guards the loop below, which would pass at once if no text had been laid out.
    EXPECT_GT(layout.ink.size(), 100u);
    for (const SDL_Rect& run : layout.ink) {
      // Asserted and not merely expected, so the first run outside the box ends the test instead
      // of one failure being reported for each of many runs.
      ASSERT_GE(run.x, layout.box.x);
      ASSERT_GE(run.y, layout.box.y);
      ASSERT_LE(run.x + run.w, layout.box.x + layout.box.w);
      ASSERT_LE(run.y + run.h, layout.box.y + layout.box.h);
    }
    // Each line's ink is found at its line, and nothing beside the box or on its margins.
    for (size_t k = 0; k < lines.size(); ++k) {
      // The box is as high as its lines and two more rows, one as a margin at the top and one at
      // the bottom. Two lines make four rows.
      const int row = layout.box.h / static_cast<int>(lines.size() + 2);
      const int y = layout.box.y + static_cast<int>(k + 1) * row + row / 2;
      EXPECT_EQ(panelLineAt(width, height, lines, layout.box.x + layout.box.w / 2, y),
                static_cast<int>(k));
    }
    const int middle = layout.box.y + layout.box.h / 2;
    EXPECT_EQ(panelLineAt(width, height, lines, layout.box.x - 1, middle), -1);
    // The box covers x up to, but not including, box.x + box.w, so this is the first column to its
    // right.
    EXPECT_EQ(panelLineAt(width, height, lines, layout.box.x + layout.box.w, middle), -1);
    // One pixel in from the corner is inside the box but still on its margin, which belongs to no
    // line.
    EXPECT_EQ(panelLineAt(width, height, lines, layout.box.x + 1, layout.box.y + 1), -1);
    EXPECT_EQ(panelLineAt(width, height, lines, layout.box.x + 1, layout.box.y + layout.box.h - 1),
              -1);
  }
  // With no lines there is no panel, and a box of no width says so.
  EXPECT_EQ(layOutPanel(640, 480, {}).box.w, 0);
}

// The host's clock put forward at will, so that the help line need not be waited for.
class SkewedClockHost : public SdlHost {
 public:
  using SdlHost::SdlHost;
  double monotonicSeconds() override { return SdlHost::monotonicSeconds() + skew; }
  // Seconds added to the real clock. It starts at 0 for each new host.
  double skew = 0;
};

// The window's side of the panel: tests open a host with openHost, send it keys, text and clicks,
// and read the outcome from its window, the PC's state and `started`.
class SdlFriendPanel : public SdlHostTest {
 protected:
  // A host whose panel's wars are noted instead of played.
  void openHost(const char* presenter, std::string server) {
    // The old host goes first, and the PC's state is reset, so that neither the screen nor the
    // keys of an earlier round reach the new one.
    closeHost();
    pc::resetPcState();
    // Set only while the host is being made and removed right after, so that the choice of
    // presenter does not carry over to other tests.
    setenv("SKARNFELD_PRESENTER", presenter, 1);
    SdlHost::Config config;
    config.server = std::move(server);
    // No link is made: the options are noted for the test to compare. The callback holds the
    // fixture, which must therefore outlive the host.
    config.startLink = [this](const NetOptions& options) { started.push_back(options); };
    auto made = std::make_unique<SkewedClockHost>(config);
    // Taken before the pointer is moved into `host`, which is of the base type and does not show
    // the skew.
    clock = made.get();
    host = std::move(made);
    unsetenv("SKARNFELD_PRESENTER");
    pc::installHost(host.get());
  }
  // Typed text, in events of a few characters each as SDL's are.
  void sendText(const std::string& ascii) {
    for (size_t at = 0; at < ascii.size(); at += 8) {
      SDL_Event event{};
      event.type = SDL_TEXTINPUT;
      event.text.windowID = host->window().windowId();
      // Cuts the text to the event's fixed array if need be and always ends it with a zero.
      SDL_strlcpy(event.text.text, ascii.substr(at, 8).c_str(), sizeof event.text.text);
      send(event);
    }
  }
  std::vector<uint32_t> shown(int& width, int& height) {
    // A retrace comes first, so that the picture read back has what the last events changed.
    host->waitRetrace();
    return host->window().readBack(width, height);
  }
  // A reference to the PC's own keyboard buffer, so clearing it here really takes the keys away
  // from the game.
  std::deque<std::string>& buffer() { return pc::keyboardState().buffer; }

  // openHost leaves this as it is; a test that opens several hosts clears it between them.
  std::vector<NetOptions> started;
  // Owned by `host`, and valid only until that host is closed or replaced.
  SkewedClockHost* clock = nullptr;
};

// Goes through the whole life of the panel under both presenters: opened, typed into, used to
// host, closed with Esc, then opened and closed with F2.
TEST_F(SdlFriendPanel, F2OpensItOverTheDimmedPictureAndTheGameSeesNoneOfItsKeys) {
  for (const char* presenter : {"surface", "renderer"}) {
    SCOPED_TRACE(presenter);
    openHost(presenter, "");
    pc::setScreenMode(9);
    pc::fillBox(0, 0, 639, 349, 15);  // white all over
    // A copy, compared later with the page as it is while the panel is open.
    const std::vector<uint8_t> page = pc::displayState().pages[0];
    int width = 0, height = 0;
    std::vector<uint32_t> before = shown(width, height);
    // The pixels come row by row, so the index is row times width plus column: here the middle of
    // a row a quarter of the way down.
    const uint32_t white = before[static_cast<size_t>(height / 4) * width + width / 2];
    ASSERT_EQ(white, 0xFFFFFFu);

    sendKey(SDLK_F2);
    ASSERT_FALSE(host->window().panel().empty());
    // Dimming halves each channel: 255 becomes 127, so white 0xFFFFFF turns into 0x7F7F7F.
    std::vector<uint32_t> with = shown(width, height);
    // The corner of the picture is dimmed; the panel's middle has its own black and grey.
    EXPECT_EQ(with[static_cast<size_t>(height / 10) * width + width / 10], 0x7F7F7Fu);
    EXPECT_GT(std::count(with.begin(), with.end(), helpInk), 100);
    EXPECT_EQ(pc::displayState().pages[0], page) << "the PC's page is never drawn on";

    // "s" enters the server's line, the backspace takes the 9 off again and Enter ends the line.
    // Only then does "h" choose Host; before the Enter it would have been typed into the address.
    sendText("s");
    sendText("127.0.0.1:9");
    sendKey(SDLK_BACKSPACE);
    sendKey(SDLK_RETURN);
    sendKey(SDLK_TAB);
    sendText("h");
    EXPECT_TRUE(buffer().empty()) << "a key of the panel reached the game";
    // The Tab sent above must not hurry the game while the panel is open.
    EXPECT_FALSE(host->hurried());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0].host);
    // The address without its 9 shows that the text and the backspace both reached the panel, and
    // that Host uses what was typed, not the empty server the window began with.
    EXPECT_EQ(started[0].server, "127.0.0.1:");

    // One Esc is enough, as Enter has already left the server's line.
    sendKey(SDLK_ESCAPE);
    EXPECT_TRUE(host->window().panel().empty());
    EXPECT_EQ(shown(width, height), before) << "the picture is whole again";
    sendText("3");
    EXPECT_EQ(buffer(), std::deque<std::string>{"3"}) << "keys reach the game again";
    sendKey(SDLK_F2);
    sendKey(SDLK_F2);
    EXPECT_TRUE(host->window().panel().empty()) << "F2 closes it too";
    EXPECT_EQ(buffer(), std::deque<std::string>{"3"}) << "F2 never reaches the game";
    // Emptied for the second presenter, whose round expects exactly one start again.
    started.clear();
    buffer().clear();
  }
}

TEST_F(SdlFriendPanel, AClickOnALineChoosesItAndTheGameSeesNoClick) {
  openHost("surface", "ws://example.org");
  pc::setScreenMode(9);
  sendKey(SDLK_F2);
  // The panel has to be drawn before its lines are looked for in the window.
  host->waitRetrace();
  int width = 0, height = 0;
  // Called for the width and height alone; the pixels are not used.
  host->window().readBack(width, height);
  // The window's middle column, down to the line of Host.
  int y = 0;
  while (y < height && host->window().panelLineAt(width / 2, y) != hostLine) ++y;
  // If no row belonged to Host, the search has run off the bottom and there is nothing to click
  // on.
  ASSERT_LT(y, height) << "no line of Host in the window";
  // Only the difference counts, so the test does not depend on how many releases the PC has noted
  // before.
  const int releasesBefore = pc::mouseState().leftReleases;
  // A whole click, press and then release. Exactly one start is expected below, so the two events
  // together must choose Host once and not twice.
  for (const uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = host->window().windowId();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = width / 2;
    event.button.y = y;
    send(event);
  }
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(started[0].host);
  EXPECT_EQ(pc::mouseState().leftReleases, releasesBefore) << "the click reached the game";
  EXPECT_FALSE(pc::mouseState().left);
}

TEST_F(SdlFriendPanel, HostAndJoinSetUpTheLinkOrSayWhyNot) {
  struct Case {
    const char* name;
    const char* server;  // as remembered
    // Each entry is sent as typed text, except "\r", which is sent as the Enter key. "j" stands
    // apart because it chooses the line that the next entry is typed into.
    std::vector<const char*> typed;
    // The options expected, or nothing when no link may be set up. Only server, host and join are
    // compared. A link names its own server, so with one the server option stays at
    // defaultServerUrl and the remembered address is not passed on.
    std::optional<NetOptions> started;
    // Null when the case does not look at the panel's lines.
    const char* said;  // a line of the panel
  } cases[] = {
      {"host on the server remembered",
       "wss://example.org",
       {"h"},
       NetOptions{"wss://example.org", true, "", "", ""},
       nullptr},
      {"no host without a server", "", {"h"}, std::nullopt, "Type the server first: S"},
      {"join by a code on the server remembered",
       "127.0.0.1:9000",
       {"j", "k7qm2xpa", "\r"},
       NetOptions{"127.0.0.1:9000", false, "k7qm2xpa", "", ""},
       nullptr},
      {"a link's server goes before the one remembered",
       "127.0.0.1:9000",
       {"j", "skarnfeld://10.0.0.1:7000/K7QM-2XPA", "\r"},
       NetOptions{defaultServerUrl, false, "skarnfeld://10.0.0.1:7000/K7QM-2XPA", "", ""},
       nullptr},
      {"a link needs no server",
       "",
       {"j", "skarnfeld://10.0.0.1:7000/K7QM-2XPA", "\r"},
       NetOptions{defaultServerUrl, false, "skarnfeld://10.0.0.1:7000/K7QM-2XPA", "", ""},
       nullptr},
      {"a code needs one", "", {"j", "K7QM-2XPA", "\r"}, std::nullopt, "Type the server first: S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    started.clear();
    openHost("surface", c.server);
    sendKey(SDLK_F2);
    for (const char* typed : c.typed) {
      // Made a string first, since comparing two char pointers would compare addresses.
      if (std::string(typed) == "\r")
        sendKey(SDLK_RETURN);
      else
        sendText(typed);
    }
    if (c.started) {
      // Asserted, as the lines below read the first element. The panel's lines are printed on
      // failure because they may say why no link was set up.
      ASSERT_EQ(started.size(), 1u) << testing::PrintToString(host->window().panel());
      EXPECT_EQ(started[0].server, c.started->server);
      EXPECT_EQ(started[0].host, c.started->host);
      EXPECT_EQ(started[0].join, c.started->join);
    } else {
      EXPECT_TRUE(started.empty());
    }
    if (c.said) {
      const std::vector<std::string>& lines = host->window().panel();
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.said), lines.end())
          << c.said << " not in:\n"
          << testing::PrintToString(lines);
    }
  }
}

// The text and the kind of wait decide together: "Enter number of option " names F2 when a line is
// awaited but not when a key is, and "Are you sure " does not name it even for a line.
TEST_F(SdlFriendPanel, TheHelpLineNamesF2AtTheTitleAndTheMainMenuOnly) {
  struct Case {
    const char* printed;  // the last text before the wait
    pc::InputWait kind;
    const char* line;
  } cases[] = {
      {"Vorhaxa: Skarnfeld by the Skarnfeld team", pc::InputWait::key,
       "Press a key, or click, to go on. F2: play a friend"},
      {"Enter number of option ", pc::InputWait::line,
       "Type your answer and press Enter. F2: play a friend"},
      {"Are you sure ", pc::InputWait::line, "Type your answer and press Enter"},
      {"Enter number of option ", pc::InputWait::key, "Press a key, or click, to go on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    // A new host for each case, so that neither the text printed before nor the skew of the clock
    // carries over.
    openHost("surface", "");
    pc::setScreenMode(9);
    // Printed before the wait begins, since the help is chosen by the last text on the screen at
    // the wait.
    pc::printText(c.printed, false);
    host->inputAwaited(c.kind);
    // Just past the delay after which the help appears, so the next retrace shows it without real
    // waiting.
    clock->skew += SdlHost::helpDelay + 0.1;
    host->waitRetrace();
    EXPECT_EQ(host->window().help(), c.line);
  }
}

}  // namespace
