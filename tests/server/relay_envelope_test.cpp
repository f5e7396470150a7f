// What the instances tell each other through Redis: every kind read back as written, with
// frames that hold blanks and line breaks, and texts that are not envelopes refused.
#include "server/relay_envelope.h"

#include <gtest/gtest.h>

namespace {

using Kind = RelayEnvelope::Kind;

TEST(RelayEnvelope, EveryKindReadsBackAsWritten) {
  const RelayEnvelope envelopes[] = {
      {Kind::frame, "east", 1699999999123456789u, 0, "",
       R"({"v":1,"type":"join","room":"K7QM-2XPA"})"},
      {Kind::send, "10.0.0.2:8765", 7, 2, "K7QM-2XPA", "a line\nand another with  blanks\n"},
      {Kind::send, "w_1.b-c", 8, 0, "", ""},
      {Kind::leave, "west", 9, 0, "", ""},
      {Kind::close, "west", 10, 0, "", ""},
      {Kind::restarted, "east", 0, 0, "", ""},
  };
  for (const RelayEnvelope& envelope : envelopes) {
    EXPECT_EQ(decodeEnvelope(encodeEnvelope(envelope)), envelope) << encodeEnvelope(envelope);
  }
}

TEST(RelayEnvelope, TextsThatAreNotEnvelopesAreRefused) {
  const char* texts[] = {
      "",
      "frame east 1 0 -",              // no line break before the frame
      "shout east 1 0 -\n{}",          // no such kind
      "frame  1 0 -\n{}",              // no instance
      "frame ea st 1 0 -\n{}",         // a blank too many
      "frame east/1 1 0 -\n{}",        // a name with a character names may not hold
      "frame east x 0 -\n{}",          // not a connection number
      "frame east -1 0 -\n{}",         // nor is this
      "send east 1 3 K7QM-2XPA\n{}",   // no seat 3
      "send east 1 2\n{}",             // no room
      "send east 1 2 K7QM-2XPA x\n{}"  // a word too many
  };
  for (const char* text : texts) EXPECT_FALSE(decodeEnvelope(text)) << text;
}

}  // namespace
