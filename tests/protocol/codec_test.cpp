/*
 * Pins the JSON wire form of the protocol messages against texts written out by hand. Tables pair
 * message values with their exact text, and the round-trip tests check the encoder and the decoder
 * against them. Two more tables hold texts that the client or the server decoder must refuse, with
 * the expected error code and a fragment of the reason. The tables are built at start-up from the
 * strings and helpers above them, so token, shortPlanText, emptyPlanText and fifteenNulls must
 * stay defined before the tables that use them.
 */
#include "protocol/codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace protocol;

// A plan of two launch cities: slots 1, 2 and the five submarines carry missiles.
PlanBody shortPlan() {
  PlanBody plan;
  plan.sites = {{1, 4}, {1, 9}};
  plan.targets[0] = CityRef{2, 3};
  plan.targets[1] = CityRef{3, 17};
  // The array counts from 0, so indexes 10 to 14 are slots 11 to 15. Indexes 2 to 9 stay unset,
  // which gives the eight nulls in shortPlanText: 2 + 8 + 5 = 15 entries.
  for (int slot = 10; slot < 15; ++slot) plan.targets[slot] = CityRef{2, 1};
  return plan;
}

// Must be changed together with shortPlan(). The outer braces are left out so that the fragment
// fits both into a plan message, after war and round, and into one player's plan inside a reveal.
const std::string shortPlanText =
    R"("sites":[[1,4],[1,9]],"targets":[[2,3],[3,17],null,null,null,null,null,null,null,null,)"
    R"([2,1],[2,1],[2,1],[2,1],[2,1]])";

// The decoder takes a token only as 32 small hexadecimal digits; refusedClientTexts has one with
// capital letters and one that is too short.
const std::string token = "0123456789abcdef0123456789abcdef";

struct ClientWire {
  ClientMessage message;
  std::string text;
};

// A new client message needs a row here, since no other test checks the text it is encoded to. Of
// the five doings just menu and answered are covered.
const std::vector<ClientWire> clientWires = {
    {Create{}, R"({"v":1,"type":"create"})"},
    {Join{"K7QM-2XPA"}, R"({"v":1,"type":"join","room":"K7QM-2XPA"})"},
    {Resume{"K7QM-2XPA", 2, token},
     R"({"v":1,"type":"resume","room":"K7QM-2XPA","seat":2,"token":")" + token + R"("})"},
    {Plan{3, 2, shortPlan()}, R"({"v":1,"type":"plan","war":3,"round":2,)" + shortPlanText + "}"},
    {Answer{1, 1, Reply::yes}, R"({"v":1,"type":"answer","war":1,"round":1,"reply":"yes"})"},
    {Answer{1, 1, Reply::end}, R"({"v":1,"type":"answer","war":1,"round":1,"reply":"end"})"},
    {EndWar{}, R"({"v":1,"type":"end_war"})"},
    {Activity{Doing::menu}, R"({"v":1,"type":"activity","doing":"menu"})"},
    {Activity{Doing::answered}, R"({"v":1,"type":"activity","doing":"answered"})"},
    {Watch{"K7QM-2XPA"}, R"({"v":1,"type":"watch","room":"K7QM-2XPA"})"},
};

// The decoder is given the hand-written text, not the encoder's output, so the same mistake made
// in both directions can't cancel out. The texts are compared character by character, so field
// order and the lack of blanks count too.
TEST(ProtocolCodec, ClientMessagesHaveTheirWireFormAndComeBackWhole) {
  for (const ClientWire& wire : clientWires) {
    EXPECT_EQ(encode(wire.message), wire.text);
    Decoded<ClientMessage> decoded = decodeClientMessage(wire.text);
    // Must come before the dereference below, as a refused text leaves the message empty. A
    // failure ends the whole test, so the rows after it are not tried.
    ASSERT_TRUE(decoded.message) << wire.text << ": " << decoded.error.message;
    EXPECT_EQ(*decoded.message, wire.message) << wire.text;
  }
}

Reveal sampleReveal() {
  Reveal reveal{2, 1, {shortPlan(), PlanBody{}}, {123456789, 0, 42}};
  // Index 1 of the plans is what the wire calls plan "2"; the empty body put there above is filled
  // in now.
  reveal.plans[1].sites = {{2, 1}};
  reveal.plans[1].targets[0] = CityRef{1, 2};
  return reveal;
}

// The text of a default PlanBody. Unused targets are written as null, so even an empty plan has 15
// entries; the decoder refuses a shorter array.
const std::string emptyPlanText =
    R"("sites":[],"targets":[null,null,null,null,null,null,null,null,null,null,null,null,null,)"
    R"(null,null])";

struct ServerWire {
  ServerMessage message;
  std::string text;
};

// Optional parts without a value are written as null and empty lists as [], not left out, as the
// resumed row shows. A decision sent by itself carries v and type, but the one inside the watching
// row has just war, round, second_strike and ended_by.
const std::vector<ServerWire> serverWires = {
    {Seated{"K7QM-2XPA", 1, token},
     R"({"v":1,"type":"seated","room":"K7QM-2XPA","seat":1,"token":")" + token + R"("})"},
    {PlanAccepted{1, 2}, R"({"v":1,"type":"plan_accepted","war":1,"round":2})"},
    {OpponentActivity{Doing::sent}, R"({"v":1,"type":"opponent_activity","doing":"sent"})"},
    {OpponentPlanned{1, 1}, R"({"v":1,"type":"opponent_planned","war":1,"round":1})"},
    {Presence{Opponent::away, 287},
     R"({"v":1,"type":"presence","opponent":"away","grace_left":287})"},
    {Reveal{1, 1, {shortPlan(), PlanBody{}}, {10, 20, 30}},
     R"({"v":1,"type":"reveal","war":1,"round":1,"plans":{"1":{)" + shortPlanText + R"(},"2":{)" +
         emptyPlanText + R"(}},"deaths":[10,20,30]})"},
    {Decision{4, 1, false, 2},
     R"({"v":1,"type":"decision","war":4,"round":1,"second_strike":false,"ended_by":2})"},
    {Error{ErrorCode::roomFull, "Both seats of room K7QM-2XPA are taken."},
     R"({"v":1,"type":"error","code":"room_full","message":"Both seats of room K7QM-2XPA are taken."})"},
    {Resumed{"K7QM-2XPA", 2, 1, 1, Phase::planning, std::nullopt, true, std::nullopt, {}, {}},
     R"({"v":1,"type":"resumed","room":"K7QM-2XPA","seat":2,"war":1,"round":1,"phase":"planning",)"
     R"("mine_plan":null,"opponent_sent":true,"mine_answer":null,"reveals":[],"decision":null})"},
    {Watching{"K7QM-2XPA", 3, 2, Phase::over, {}, Decision{3, 1, false, 1}},
     R"({"v":1,"type":"watching","room":"K7QM-2XPA","war":3,"round":2,"phase":"over",)"
     R"("reveals":[],"decision":{"war":3,"round":1,"second_strike":false,"ended_by":1}})"},
};

TEST(ProtocolCodec, ServerMessagesHaveTheirWireFormAndComeBackWhole) {
  for (const ServerWire& wire : serverWires) {
    EXPECT_EQ(encode(wire.message), wire.text);
    Decoded<ServerMessage> decoded = decodeServerMessage(wire.text);
    ASSERT_TRUE(decoded.message) << wire.text << ": " << decoded.error.message;
    EXPECT_EQ(*decoded.message, wire.message) << wire.text;
  }
}

// The watching row of serverWires has no reveals, so this covers a filled list. The text is not
// compared here, only what comes back from the encoder's own output.
TEST(ProtocolCodec, AWatcherSeesTheRevealsOfTheWarSoFar) {
  Watching watching{"ABCD-EFGH", 2, 2, Phase::planning, {sampleReveal()}, std::nullopt};
  Decoded<ServerMessage> decoded = decodeServerMessage(encode(watching));
  ASSERT_TRUE(decoded.message) << decoded.error.message;
  EXPECT_EQ(*decoded.message, ServerMessage{watching});
}

// The counterpart of the resumed row in serverWires: the plan, answer and decision that are null
// there, and the list of reveals that is empty there, are filled in here.
TEST(ProtocolCodec, AFullResumeComesBackWhole) {
  Resumed resumed{"ABCD-EFGH",
                  1,
                  7,
                  2,
                  Phase::over,
                  shortPlan(),
                  true,
                  Reply::yes,
                  {sampleReveal(), sampleReveal()},
                  Decision{7, 2, false, 0}};
  // Makes the two reveals differ, so swapping them or reading the first one twice would show up in
  // the comparison.
  resumed.reveals[1].round = 2;
  Decoded<ServerMessage> decoded = decodeServerMessage(encode(resumed));
  ASSERT_TRUE(decoded.message) << decoded.error.message;
  EXPECT_EQ(*decoded.message, ServerMessage{resumed});
}

struct Refused {
  std::string text;
  ErrorCode code;
  std::string message;  // a part of the error's message
};

// Fills the targets of plan texts whose fault lies elsewhere. With another count the decoder could
// report the targets instead of the field the row is about.
const std::string fifteenNulls =
    "[null,null,null,null,null,null,null,null,null,null,null,null,"
    "null,null,null]";

// The rows also show which check wins. 9000 blanks are reported as too big, not as bad JSON, so
// the size is judged before the content. The version must be the whole number 1: "1" and 1.0 are
// refused. A war of 99999999999999999999 doesn't fit in 64 bits and is refused, not wrapped.
// Twenty nested arrays are valid JSON, yet they give "not JSON" and not "one JSON object", so the
// depth is limited as well.
const std::vector<Refused> refusedClientTexts = {
    {"", ErrorCode::badJson, "not JSON"},
    {"{\"v\":1,\"type\":\"create\"", ErrorCode::badJson, "not JSON"},
    {"{\"v\":1,\"type\":\"create\"} {}", ErrorCode::badJson, "not JSON"},
    {"{\"v\":1,\"type\":\"create\",}", ErrorCode::badJson, "not JSON"},
    {"{\"v\":1,\"type\":\"join\",\"room\":\"\xff\xfe\"}", ErrorCode::badJson, "not JSON"},
    {"[1]", ErrorCode::badJson, "one JSON object"},
    {"\"create\"", ErrorCode::badJson, "one JSON object"},
    {std::string(9000, ' '), ErrorCode::tooBig, "at most 8192 bytes"},
    {R"({"type":"create"})", ErrorCode::badVersion, "\"v\":1"},
    {R"({"v":2,"type":"create"})", ErrorCode::badVersion, "\"v\":1"},
    {R"({"v":"1","type":"create"})", ErrorCode::badVersion, "\"v\":1"},
    {R"({"v":1.0,"type":"create"})", ErrorCode::badVersion, "\"v\":1"},
    {R"({"v":1})", ErrorCode::badMessage, "lacks the field \"type\""},
    {R"({"v":1,"type":7})", ErrorCode::badMessage, "\"type\" must be a text"},
    {R"({"v":1,"type":"launch"})", ErrorCode::badType, "no client message of type \"launch\""},
    {R"({"v":1,"type":"seated"})", ErrorCode::badType, "no client message"},
    {R"({"v":1,"type":"create","room":"K7QM-2XPA"})", ErrorCode::badMessage,
     "unknown field \"room\""},
    {R"({"v":1,"type":"join"})", ErrorCode::badMessage, "join lacks the field \"room\""},
    {R"({"v":1,"type":"join","room":"K7QM-2XP0"})", ErrorCode::badMessage, "not a room code"},
    {R"({"v":1,"type":"join","room":5})", ErrorCode::badMessage, "must be a text"},
    {R"({"v":1,"type":"resume","room":"K7QM-2XPA","seat":3,"token":"0123456789abcdef0123456789abcdef"})",
     ErrorCode::badMessage, "\"seat\" must be a whole number from 1 to 2"},
    {R"({"v":1,"type":"resume","room":"K7QM-2XPA","seat":1,"token":"0123456789ABCDEF0123456789abcdef"})",
     ErrorCode::badMessage, "32 small hexadecimal digits"},
    {R"({"v":1,"type":"resume","room":"K7QM-2XPA","seat":1,"token":"0123"})", ErrorCode::badMessage,
     "32 small hexadecimal digits"},
    {R"({"v":1,"type":"plan","war":0,"round":1,"sites":[],"targets":)" + fifteenNulls + "}",
     ErrorCode::badMessage, "\"war\" must be a whole number from 1"},
    {R"({"v":1,"type":"plan","war":1,"round":3,"sites":[],"targets":)" + fifteenNulls + "}",
     ErrorCode::badMessage, "\"round\" must be a whole number from 1 to 2"},
    {R"({"v":1,"type":"plan","war":1.5,"round":1,"sites":[],"targets":)" + fifteenNulls + "}",
     ErrorCode::badMessage, "\"war\" must be a whole number"},
    {R"({"v":1,"type":"plan","war":99999999999999999999,"round":1,"sites":[],"targets":)" +
         fifteenNulls + "}",
     ErrorCode::badMessage, "\"war\" must be a whole number"},
    {R"({"v":1,"type":"plan","war":1,"round":1,"sites":[],"targets":[null]})",
     ErrorCode::badMessage, "\"targets\" must have 15 entries"},
    {R"({"v":1,"type":"plan","war":1,"round":1,"sites":{},"targets":)" + fifteenNulls + "}",
     ErrorCode::badMessage, "\"sites\" must be an array"},
    {R"({"v":1,"type":"plan","war":1,"round":1,"sites":[[1,1],[1,2],[1,3],[1,4],[1,5],[1,6],)"
     R"([1,7],[1,8],[1,9],[1,10],[1,11]],"targets":)" +
         fifteenNulls + "}",
     ErrorCode::badMessage, "at most 10 cities"},
    {R"({"v":1,"type":"plan","war":1,"round":1,"sites":[[1]],"targets":)" + fifteenNulls + "}",
     ErrorCode::badMessage, "site 1 must be a pair [side, number]"},
    {R"({"v":1,"type":"plan","war":1,"round":1,"sites":[3],"targets":)" + fifteenNulls + "}",
     ErrorCode::badMessage, "site 1 must be a pair"},
    {R"({"v":1,"type":"plan","war":1,"round":1,"sites":[[4,1]],"targets":)" + fifteenNulls + "}",
     ErrorCode::badMessage, "site 1 side must be a whole number from 1 to 3"},
    {R"({"v":1,"type":"plan","war":1,"round":1,"sites":[[1,101]],"targets":)" + fifteenNulls + "}",
     ErrorCode::badMessage, "site 1 number must be a whole number from 1 to 100"},
    {R"({"v":1,"type":"plan","war":1,"round":1,"sites":[],"targets":[[2,0],null,null,null,null,)"
     R"(null,null,null,null,null,null,null,null,null,null]})",
     ErrorCode::badMessage, "target 1 number must be a whole number from 1"},
    {R"({"v":1,"type":"plan","war":1,"round":1,"targets":)" + fifteenNulls + "}",
     ErrorCode::badMessage, "plan lacks the field \"sites\""},
    {R"({"v":1,"type":"answer","war":1,"round":1,"reply":"no"})", ErrorCode::badMessage,
     "\"reply\" must be yes or end"},
    {R"({"v":1,"type":"answer","war":1,"round":1,"reply":true})", ErrorCode::badMessage,
     "\"reply\" must be a text"},
    {R"({"v":1,"type":"end_war","war":1})", ErrorCode::badMessage, "unknown field \"war\""},
    {R"({"v":1,"type":"activity","doing":"idle"})", ErrorCode::badMessage,
     "\"doing\" must be menu or planning or sent or answering or answered."},
    {R"({"v":1,"type":"activity"})", ErrorCode::badMessage, "activity lacks the field \"doing\""},
    {R"({"v":1,"type":"watch","room":"K7QM-2XPA","token":")" + token + R"("})",
     ErrorCode::badMessage, "unknown field \"token\""},
    {std::string(20, '[') + std::string(20, ']'), ErrorCode::badJson, "not JSON"},
};

TEST(ProtocolCodec, MalformedClientTextsAreRefusedWithTheirReason) {
  for (const Refused& refused : refusedClientTexts) {
    Decoded<ClientMessage> decoded = decodeClientMessage(refused.text);
    EXPECT_FALSE(decoded.message) << refused.text;
    // Compares names, not enum values, so that a failure prints readable codes. The std::string on
    // one side forces a comparison by content even if the names are C strings.
    EXPECT_EQ(errorCodeName(decoded.error.code), std::string(errorCodeName(refused.code)))
        << refused.text;
    EXPECT_NE(decoded.error.message.find(refused.message), std::string::npos)
        << refused.text << " gave: " << decoded.error.message;
  }
}

// Client types such as create are refused here, as seated is by the client decoder. The checks
// reach into nested objects: a reveal needs plans "1" and "2" and exactly three deaths, and an
// extra field inside a plan is reported with that plan's number.
const std::vector<Refused> refusedServerTexts = {
    {R"({"v":1,"type":"create"})", ErrorCode::badType, "no server message"},
    {R"({"v":1,"type":"activity","doing":"menu"})", ErrorCode::badType, "no server message"},
    {R"({"v":1,"type":"opponent_activity","doing":3})", ErrorCode::badMessage,
     "\"doing\" must be a text"},
    {R"({"v":1,"type":"presence","opponent":"gone","grace_left":0})", ErrorCode::badMessage,
     "must be absent or present or away"},
    {R"({"v":1,"type":"reveal","war":1,"round":1,"plans":{"1":{)" + emptyPlanText +
         R"(}},"deaths":[1,2,3]})",
     ErrorCode::badMessage, "lacks the field \"2\""},
    {R"({"v":1,"type":"reveal","war":1,"round":1,"plans":{"1":{)" + emptyPlanText + R"(},"2":{)" +
         emptyPlanText + R"(}},"deaths":[1,2]})",
     ErrorCode::badMessage, "\"deaths\" must have three numbers"},
    {R"({"v":1,"type":"reveal","war":1,"round":1,"plans":{"1":{)" + emptyPlanText + R"(},"2":{)" +
         emptyPlanText + R"(,"extra":1}},"deaths":[1,2,3]})",
     ErrorCode::badMessage, "plan 2 has an unknown field \"extra\""},
    {R"({"v":1,"type":"decision","war":1,"round":1,"second_strike":"no","ended_by":0})",
     ErrorCode::badMessage, "must be true or false"},
    {R"({"v":1,"type":"watching","room":"K7QM-2XPA","war":1,"round":1,"phase":"planning",)"
     R"("reveals":[],"decision":null,"token":"0123456789abcdef0123456789abcdef"})",
     ErrorCode::badMessage, "unknown field \"token\""},
    {R"({"v":1,"type":"watching","room":"K7QM-2XPA","war":1,"round":1,"phase":"planning",)"
     R"("reveals":[1],"decision":null})",
     ErrorCode::badMessage, "watching: each of \"reveals\" must be an object"},
    {R"({"v":1,"type":"error","code":"oops","message":""})", ErrorCode::badMessage,
     "\"code\" must be bad_json or"},
};

TEST(ProtocolCodec, MalformedServerTextsAreRefusedWithTheirReason) {
  for (const Refused& refused : refusedServerTexts) {
    Decoded<ServerMessage> decoded = decodeServerMessage(refused.text);
    EXPECT_FALSE(decoded.message) << refused.text;
    EXPECT_EQ(errorCodeName(decoded.error.code), std::string(errorCodeName(refused.code)))
        << refused.text;
    EXPECT_NE(decoded.error.message.find(refused.message), std::string::npos)
        << refused.text << " gave: " << decoded.error.message;
  }
}

TEST(ProtocolCodec, AMessageOfExactlyTheLimitIsRead) {
  std::string text = R"({"v":1,"type":"create"})";
  // Blanks after the closing brace are legal JSON, so the padding changes the size, now exactly
  // maxMessageBytes, and nothing else.
  text.resize(maxMessageBytes, ' ');
  EXPECT_TRUE(decodeClientMessage(text).message);
  // One byte over the limit: the content is still well formed, so only the size can cause the
  // refusal.
  text += ' ';
  EXPECT_EQ(decodeClientMessage(text).error.code, ErrorCode::tooBig);
}

}  // namespace
