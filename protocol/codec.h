#pragma once
// Encoding the protocol's messages as JSON text and decoding them again. Decoding checks
// the shape and type of every field and never throws: a malformed text gives an error
// code and a message saying what is wrong.
#include <optional>
#include <string>
#include <string_view>

#include "protocol/messages.h"

namespace protocol {

std::string encode(const ClientMessage& message);
std::string encode(const ServerMessage& message);

template <class Message>
struct Decoded {
  std::optional<Message> message;  // empty when the text is refused
  Error error;                     // why it was refused
};

Decoded<ClientMessage> decodeClientMessage(std::string_view text);
Decoded<ServerMessage> decodeServerMessage(std::string_view text);

}  // namespace protocol
