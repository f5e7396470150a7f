/*
 * Checks the text form of a finished war. recordOf builds a record in memory, encodeWarRecord
 * writes it and decodeWarRecord must read it back unchanged; most damaged records are made by
 * editing such a written text, and must be refused with the expected reason. The SHA-256 function
 * behind the world hashes is checked against known digests. One test reads files below
 * SKARNFELD_SOURCE_DIR, which the build has to define.
 */
#include "protocol/war_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/sha256.h"
#include "tests/support/file_text.h"

namespace {

using namespace protocol;

// The side must be 1 or 2, as 3 - side stands for the opponent. planOf(1, 1) launches from cities
// 1 and 2 of side 1 and aims at city 5 of side 2, city 12 of side 3 and, from indexes 10 to 14,
// cities 2 to 6 of side 2.
PlanBody planOf(int side, int firstSite) {
  PlanBody plan;
  plan.sites = {{side, firstSite}, {side, firstSite + 1}};
  plan.targets[0] = CityRef{3 - side, 5};
  plan.targets[1] = CityRef{3, 12};
  for (int slot = 10; slot < 15; ++slot) plan.targets[slot] = CityRef{3 - side, slot - 8};
  return plan;
}

WarRecord recordOf(WarKind kind, bool secondStrike, int endedBy) {
  WarRecord record;
  record.world = {sha256Hex("nato"), sha256Hex("wto"), sha256Hex("neutral")};
  record.kind = kind;
  record.rounds.push_back({7, 1, {planOf(1, 1), planOf(2, 3)}, {1000, 2500, 40}});
  // Clocks run parallel to rounds, one for each strike. The fraction checks that microseconds
  // survive the trip through text.
  record.clocks.push_back(43200.000123);
  record.decision = {7, 1, secondStrike, endedBy};
  if (secondStrike) {
    // No death count may be lower than in the first strike, or the decoder refuses the record:
    // 5000, 2600 and 41 against 1000, 2500 and 40.
    record.rounds.push_back({7, 2, {planOf(1, 4), planOf(2, 8)}, {5000, 2600, 41}});
    record.clocks.push_back(0);
  }
  // The totals repeat the last strike's deaths and are not a sum: with two strikes the first
  // number is 5000, not 6000.
  record.totals = record.rounds.back().deaths;
  return record;
}

TEST(WarRecord, SomeBytesHaveTheirKnownSha256) {
  struct Case {
    std::string bytes, hash;
  };
  const std::vector<Case> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the last block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The last case is 15625 full blocks of 64 bytes, so its padding needs a block of its own. Only
  // the size is printed, to keep a million letters out of the log.
  for (const Case& c : cases) EXPECT_EQ(sha256Hex(c.bytes), c.hash) << c.bytes.size() << " bytes";
}

TEST(WarRecord, EveryKindOfWarComesBackByteForByte) {
  const std::vector<WarRecord> records = {
      recordOf(WarKind::nato, true, 0),
      recordOf(WarKind::wto, false, 0),
      recordOf(WarKind::twoPlayers, true, 0),
      recordOf(WarKind::network, false, 2),
  };
  for (const WarRecord& record : records) {
    const std::string text = encodeWarRecord(record);
    const DecodedWarRecord decoded = decodeWarRecord(text);
    ASSERT_TRUE(decoded.record) << text << decoded.error;
    EXPECT_EQ(*decoded.record, record) << text;
    // Encoding again also catches a difference in the text that the comparison of the records
    // would not show.
    EXPECT_EQ(encodeWarRecord(*decoded.record), text);
  }
}

TEST(WarRecord, TheWrittenFormStartsWithItsVersionAndWorld) {
  const std::string text = encodeWarRecord(recordOf(WarKind::nato, true, 0));
  EXPECT_EQ(text.substr(0, text.find('\n')), "skarnfeld war record 1");
  EXPECT_NE(text.find("\nworld WTO.CTY " + sha256Hex("wto") + "\n"), std::string::npos);
  EXPECT_NE(text.find("\nkind nato\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.rfind("totals")), "totals 5000 2600 41\n");
}

// The example in docs/war-record.md is a record, and the one of the fuzz target's seeds.
TEST(WarRecord, TheDocumentsExampleIsARecord) {
  const std::string document = fileText(std::string(SKARNFELD_SOURCE_DIR) + "/docs/war-record.md");
  // Finds the first bare fence after the heading; the 4 skips its three backticks and the line
  // break. A fence with a language name would not match.
  const size_t start = document.find("```\n", document.find("## An example")) + 4;
  const std::string example = document.substr(start, document.find("```", start) - start);
  const DecodedWarRecord decoded = decodeWarRecord(example);
  ASSERT_TRUE(decoded.record) << decoded.error;
  EXPECT_EQ(decoded.record->rounds.size(), 2u);
  EXPECT_EQ(example, fileText(std::string(SKARNFELD_SOURCE_DIR) +
                              "/tests/fuzz/corpus/war_record/two_strikes.txt"));
}

// Changes the first occurrence only. A missing text fails the test, so a changed format can't
// quietly turn a damaged case into the good record. EXPECT is used because ASSERT can't return
// from a function with a result.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(WarRecord, BadRecordsAreRefusedWithTheirReason) {
  const std::string good = encodeWarRecord(recordOf(WarKind::nato, true, 0));
  const std::string oneStrike = encodeWarRecord(recordOf(WarKind::wto, false, 0));
  // Start of the record's ninth line. The cases below cut the text 40 characters into it, or drop
  // everything from here to the totals.
  const size_t secondReveal = good.find("{\"v\":1,\"type\":\"reveal\",\"war\":7,\"round\":2");
  struct Case {
    const char* what;
    std::string text;
    std::string reason;
  };
  // The line numbers follow the written order: heading 1, worlds 2 to 4, kind 5, then reveal 6,
  // clock 7 and decision 8. A second strike adds reveal 9 and clock 10, which moves the totals
  // from 9 to 11. Reasons are compared as prefixes, so some stop early.
  const std::vector<Case> cases = {
      {"empty", "", "line 1: The record ends before its heading."},
      {"not a record", "hello\n", "line 1: this is not a war record."},
      {"another version", replaced(good, "record 1\n", "record 2\n"),
       "line 1: this is war record version 1; the record is \"2\"."},
      {"a short hash", replaced(good, sha256Hex("wto"), "abc"),
       "line 3: the SHA-256 of WTO.CTY must be 64 small hexadecimal digits."},
      {"the files out of order", replaced(good, "world NATO.CTY", "world CITY.CTY"),
       "line 2: expected \"world NATO.CTY SHA-256\"."},
      {"an unknown kind", replaced(good, "kind nato", "kind nobody"), "line 5: expected \"kind"},
      {"cut inside a strike", good.substr(0, secondReveal + 40),
       "line 9: The record is cut off in the second strike's reveal."},
      {"cut before the totals", good.substr(0, good.rfind("totals")),
       "line 11: The record ends before the totals."},
      {"forged totals", replaced(good, "totals 5000 ", "totals 4000 "),
       "line 11: the totals are not those of the war's last strike (totals 5000 2600 41)."},
      {"forged deaths", replaced(good, "\"deaths\":[5000,2600,41]", "\"deaths\":[5000,2600,-1]"),
       "line 9: the second strike's reveal: reveal: deaths must be a whole number"},
      {"fewer dead later", replaced(good, "[5000,2600,41]", "[5000,2400,41]"),
       "line 9: the second strike's totals are below the first's."},
      {"a second strike left out",
       replaced(good, good.substr(secondReveal, good.rfind("totals") - secondReveal), ""),
       "line 9: expected the second strike's reveal."},
      {"a second strike not agreed",
       replaced(oneStrike, "\"second_strike\":false", "\"second_strike\":true"),
       "line 9: expected the second strike's reveal."},
      {"a clock past midnight", replaced(good, "clock 43200.000123", "clock 86400"),
       "line 7: expected \"clock SECONDS\", the time of day the strike began."},
      {"a clock written another way", replaced(good, "clock 0\n", "clock 0.0\n"),
       "line 10: expected \"clock SECONDS\""},
      {"a clock left out", replaced(good, "clock 43200.000123\n", ""),
       "line 7: expected \"clock SECONDS\""},
      {"rounds swapped", replaced(good, "\"round\":1,\"plans\"", "\"round\":2,\"plans\""),
       "line 6: expected the reveal of round 1."},
      {"ended by a seat at one keyboard", replaced(oneStrike, "\"ended_by\":0", "\"ended_by\":1"),
       "line 8: only a network war is ended by a seat."},
      {"a plan of another shape", replaced(good, "\"sites\":[[1,1],", "\"sites\":[[1,0],"),
       "line 6: the first strike's reveal: reveal: plan 1: site 1 number must be"},
      {"written another way",
       replaced(good, "{\"v\":1,\"type\":\"decision\"", "{\"type\":\"decision\",\"v\":1"),
       "line 8: the second-strike decision is not written in the record's one form."},
      {"more after the totals", good + "totals 1 2 3\n",
       "line 12: the record goes on past its totals."},
      {"too long", good + std::string(maxWarRecordBytes, ' '),
       "A war record is at most 65536 bytes"},
  };
  for (const Case& c : cases) {
    const DecodedWarRecord decoded = decodeWarRecord(c.text);
    EXPECT_FALSE(decoded.record) << c.what;
    EXPECT_EQ(decoded.error.substr(0, c.reason.size()), c.reason) << c.what;
  }
}

}  // namespace
