/*
 * Writes a finished war as lines of text and reads it back, accepting only the exact form the
 * writer produces. The lines are a heading with the version, three file hashes, the kind of war,
 * the first reveal with its clock, the decision, a second reveal and clock if there was a second
 * strike, and the totals. Reveals and decisions are stored as protocol messages and go through
 * that codec. The reader takes the lines strictly in order, and a fault in one ends it with the
 * line's number and a reason.
 */
#include "protocol/war_record.h"

#include <algorithm>
#include <charconv>
#include <variant>

#include "protocol/codec.h"

namespace protocol {

namespace {

const std::string heading = "skarnfeld war record ";
// kindLine tries these in turn, so a kind missing here could be written but not read back.
constexpr std::array kinds{WarKind::nato, WarKind::wto, WarKind::twoPlayers, WarKind::network};

std::string totalsLine(const std::array<long long, 3>& totals) {
  return "totals " + std::to_string(totals[0]) + " " + std::to_string(totals[1]) + " " +
         std::to_string(totals[2]);
}

// Why a record is refused; thrown inside the decoder only and caught at its entry.
struct Refusal {
  std::string message;
};

// The record's lines, taken one at a time; each must end in a line feed.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  // Hands out the line without its line feed. With no line feed left, having nothing more to read
  // is told apart from a last line that breaks off.
  std::string next(const char* what) {
    const size_t end = text_.find('\n', start_);
    if (end == std::string_view::npos) {
      refuse(start_ == text_.size() ? std::string("The record ends before ") + what + "."
                                    : std::string("The record is cut off in ") + what + ".");
    }
    std::string line(text_.substr(start_, end - start_));
    start_ = end + 1;
    ++number_;
    return line;
  }
  bool atEnd() const { return start_ == text_.size(); }
  // Of the line looked for next, or of the line just read.
  [[noreturn]] void refuse(const std::string& why) const {
    throw Refusal{"line " + std::to_string(number_ + 1) + ": " + why};
  }
  [[noreturn]] void refuseLine(const std::string& why) const {
    throw Refusal{"line " + std::to_string(number_) + ": " + why};
  }

 private:
  // A view, not a copy: the record's text must outlive this object.
  std::string_view text_;
  size_t start_ = 0;
  int number_ = 0;
};

// A line holding one protocol message, read by the protocol's decoder and kept only in
// the form its encoder writes.
template <class Message>
Message messageLine(Lines& lines, const char* what) {
  const std::string line = lines.next(what);
  // Catches a line of another kind first, so that the error names what was expected instead of a
  // JSON fault.
  if (line.empty() || line[0] != '{') lines.refuseLine(std::string("expected ") + what + ".");
  Decoded<ServerMessage> decoded = decodeServerMessage(line);
  if (!decoded.message) lines.refuseLine(std::string(what) + ": " + decoded.error.message);
  const Message* message = std::get_if<Message>(&*decoded.message);
  if (!message) lines.refuseLine(std::string("expected ") + what + ".");
  // Encoding the message again and comparing refuses the same content written otherwise, such as
  // with extra spaces or fields in another order. Each message thus has one possible line.
  if (encode(*decoded.message) != line)
    lines.refuseLine(std::string(what) + " is not written in the record's one form.");
  return *message;
}

std::string worldLine(int file) {
  return std::string("world ") + worldFileNames[file] + " ";
}

std::string worldHash(Lines& lines, int file) {
  const std::string line = lines.next("the world's files");
  const std::string start = worldLine(file);
  // rfind with position 0 looks only at the start of the line, so this is a prefix test.
  if (line.rfind(start, 0) != 0) lines.refuseLine("expected \"" + start + "SHA-256\".");
  std::string hash = line.substr(start.size());
  // Only the form of the hash is checked here; it is not compared with the world's files.
  if (hash.size() != 64 || hash.find_first_not_of("0123456789abcdef") != std::string::npos)
    lines.refuseLine(std::string("the SHA-256 of ") + worldFileNames[file] +
                     " must be 64 small hexadecimal digits.");
  return hash;
}

WarKind kindLine(Lines& lines) {
  const std::string line = lines.next("the war's kind");
  for (WarKind kind : kinds) {
    if (line == std::string("kind ") + warKindName(kind)) return kind;
  }
  lines.refuseLine(
      "expected \"kind nato\", \"kind wto\", \"kind two_players\" or \"kind network\".");
}

// The shortest text that reads back as the same number.
std::string clockLine(double clock) {
  // Forty characters are ample: the shortest form of a double needs at most 24.
  std::array<char, 40> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), clock);
  return "clock " + std::string(digits.data(), written.ptr);
}

double readClock(Lines& lines) {
  const std::string line = lines.next("the strike's clock");
  // Below the valid range, so that a missing prefix, a bad number or text after the number all
  // fail the one check further down.
  double clock = -1;
  if (line.rfind("clock ", 0) == 0) {
    const char* end = line.data() + line.size();
    const auto read = std::from_chars(line.data() + 6, end, clock);
    if (read.ec != std::errc() || read.ptr != end) clock = -1;
  }
  // Written as a negation so that NaN, which fails both comparisons, is refused too. The second
  // half demands the writer's spelling: "clock 30.50" reads as 30.5, would be written "clock
  // 30.5", and is refused.
  if (!(clock >= 0 && clock < secondsPerDay) || line != clockLine(clock))
    lines.refuseLine("expected \"clock SECONDS\", the time of day the strike began.");
  return clock;
}

// Call it right after the reveal is appended and before another line is read, since it looks at
// the last round and blames the last line. In round 1 the first and last rounds are the same, so
// the war check matters only for round 2.
void checkRound(const Lines& lines, const WarRecord& record, int round) {
  const Reveal& reveal = record.rounds.back();
  if (reveal.round != round)
    lines.refuseLine("expected the reveal of round " + std::to_string(round) + ".");
  if (reveal.war != record.rounds.front().war)
    lines.refuseLine("the rounds belong to two different wars.");
  // The totals count the whole war so far: a later round never has fewer dead.
  if (round == 2) {
    // Compared side by side: 500 dead followed by 500 passes, 500 followed by 499 does not.
    for (int side = 0; side < 3; ++side) {
      if (reveal.deaths[side] < record.rounds.front().deaths[side])
        lines.refuseLine("the second strike's totals are below the first's.");
    }
  }
}

WarRecord readRecord(Lines& lines) {
  WarRecord record;
  const std::string first = lines.next("its heading");
  if (first.rfind(heading, 0) != 0) lines.refuseLine("this is not a war record.");
  if (first != heading + std::to_string(warRecordVersion))
    lines.refuseLine("this is war record version " + std::to_string(warRecordVersion) +
                     "; the record is \"" + first.substr(heading.size()) + "\".");
  for (int file = 0; file < 3; ++file) record.world[file] = worldHash(lines, file);
  record.kind = kindLine(lines);
  record.rounds.push_back(messageLine<Reveal>(lines, "the first strike's reveal"));
  checkRound(lines, record, 1);
  record.clocks.push_back(readClock(lines));
  record.decision = messageLine<Decision>(lines, "the second-strike decision");
  if (record.decision.war != record.rounds.front().war || record.decision.round != 1)
    lines.refuseLine("the decision must be of round 1 of the record's war.");
  if (record.kind != WarKind::network && record.decision.endedBy != 0)
    lines.refuseLine("only a network war is ended by a seat.");
  // The decision alone says whether a second reveal follows. If it says no and a reveal comes
  // anyway, that line is taken for the totals and refused.
  if (record.decision.secondStrike) {
    record.rounds.push_back(messageLine<Reveal>(lines, "the second strike's reveal"));
    checkRound(lines, record, 2);
    record.clocks.push_back(readClock(lines));
  }
  const std::string totals = lines.next("the totals");
  // Taken from the last reveal instead of parsed from the line. The line must then match the text
  // made from them, which checks its numbers and its form together.
  record.totals = record.rounds.back().deaths;
  if (totals.rfind("totals ", 0) != 0) lines.refuseLine("expected the war's totals.");
  if (totals != totalsLine(record.totals))
    lines.refuseLine("the totals are not those of the war's last strike (" +
                     totalsLine(record.totals) + ").");
  // Even one extra empty line is refused. No further line has been read, so refuse() names the one
  // after the totals.
  if (!lines.atEnd()) lines.refuse("the record goes on past its totals.");
  return record;
}

}  // namespace

const char* warKindName(WarKind kind) {
  switch (kind) {
    case WarKind::nato:
      return "nato";
    case WarKind::wto:
      return "wto";
    case WarKind::twoPlayers:
      return "two_players";
    case WarKind::network:
      return "network";
  }
  return "";
}

// Needs at least one round and a clock for each round written; at() throws std::out_of_range
// otherwise. The number of rounds, not the decision, settles whether a second strike is written,
// so the two must agree, and the totals must equal the last round's deaths, or decodeWarRecord
// refuses the result.
std::string encodeWarRecord(const WarRecord& record) {
  std::string text = heading + std::to_string(warRecordVersion) + "\n";
  for (int file = 0; file < 3; ++file) text += worldLine(file) + record.world[file] + "\n";
  text += std::string("kind ") + warKindName(record.kind) + "\n";
  text += encode(ServerMessage(record.rounds.at(0))) + "\n" + clockLine(record.clocks.at(0)) + "\n";
  text += encode(ServerMessage(record.decision)) + "\n";
  if (record.rounds.size() > 1)
    text += encode(ServerMessage(record.rounds[1])) + "\n" + clockLine(record.clocks.at(1)) + "\n";
  return text + totalsLine(record.totals) + "\n";
}

DecodedWarRecord decodeWarRecord(std::string_view text) {
  if (text.size() > maxWarRecordBytes) {
    return {std::nullopt, "A war record is at most " + std::to_string(maxWarRecordBytes) +
                              " bytes long; this one has " + std::to_string(text.size()) + "."};
  }
  try {
    Lines lines(text);
    return {readRecord(lines), {}};
  } catch (const Refusal& refusal) {
    return {std::nullopt, refusal.message};
  }
}

}  // namespace protocol
