#pragma once
// What one server instance tells another through Redis about a player's connection: a
// frame the player sent, for the instance that owns the room; a frame for the player,
// with the seat it holds; a close; the connection's end; and an instance's (re)start.
// As text: "KIND INSTANCE CONNECTION SEAT ROOM" on the first line, the frame after it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct RelayEnvelope {
  enum class Kind {
    frame,     // from the player's instance: a frame the player sent
    leave,     // from the player's instance: the connection has ended
    send,      // from the room's owner: a frame for the player
    close,     // from the room's owner: close the connection once what was sent is out
    restarted  // to every instance: forget what was relayed to or from the sender
  };
  Kind kind = Kind::frame;
  std::string instance;     // the sender
  uint64_t connection = 0;  // the connection's number at the player's instance
  int seat = 0;             // with send: the seat the connection holds in the room
  std::string room;         // with send: that room's code, empty when none
  std::string text;         // with frame and send
  bool operator==(const RelayEnvelope&) const = default;
};

std::string encodeEnvelope(const RelayEnvelope& envelope);
// Nothing when the text is not an envelope.
std::optional<RelayEnvelope> decodeEnvelope(std::string_view text);

// An instance's name as the envelopes and keys carry it: 1 to 100 characters of letters,
// digits and ".:_-".
bool validInstanceName(std::string_view name);
