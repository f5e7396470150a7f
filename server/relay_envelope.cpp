/*
 * Writes an envelope as a header line and a body, and reads it back with each header field
 * checked. Blanks part the header's words and the first newline ends it, so names and room codes
 * must hold neither, while the body may hold further newlines.
 */
#include "server/relay_envelope.h"

#include <array>
#include <charconv>

namespace {

// Indexed by Kind, so the order has to be that of the enum.
constexpr std::array<const char*, 5> kindNames = {"frame", "leave", "send", "close", "restarted"};

// The next word of the header line, up to a blank; empty when there is none.
std::string_view word(std::string_view& header) {
  const size_t end = header.find(' ');
  std::string_view taken = header.substr(0, end);
  // "7 1 -" gives "7" and leaves "1 -"; the last word leaves nothing.
  header.remove_prefix(end == std::string_view::npos ? header.size() : end + 1);
  return taken;
}

template <class Number>
bool parse(std::string_view text, Number& number) {
  // The number has to fill the whole word: "12x" is refused, and so is one too large for its type.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

bool validInstanceName(std::string_view name) {
  if (name.empty() || name.size() > 100) return false;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain && c != '.' && c != ':' && c != '_' && c != '-') return false;
  }
  return true;
}

std::string encodeEnvelope(const RelayEnvelope& envelope) {
  std::string text = kindNames[static_cast<size_t>(envelope.kind)];
  // An empty room is written as a dash, since an empty word would be refused on reading.
  text += ' ' + envelope.instance + ' ' + std::to_string(envelope.connection) + ' ' +
          std::to_string(envelope.seat) + ' ' + (envelope.room.empty() ? "-" : envelope.room);
  text += '\n';
  text += envelope.text;
  return text;
}

std::optional<RelayEnvelope> decodeEnvelope(std::string_view text) {
  const size_t newline = text.find('\n');
  if (newline == std::string_view::npos) return std::nullopt;
  std::string_view header = text.substr(0, newline);
  RelayEnvelope envelope;
  const std::string_view kind = word(header);
  size_t index = 0;
  while (index < kindNames.size() && kind != kindNames[index]) ++index;
  if (index == kindNames.size()) return std::nullopt;
  envelope.kind = static_cast<RelayEnvelope::Kind>(index);
  envelope.instance = word(header);
  if (!validInstanceName(envelope.instance)) return std::nullopt;
  // Each call of word() takes one word off the header, so connection has to be read before seat.
  if (!parse(word(header), envelope.connection) || !parse(word(header), envelope.seat)) {
    return std::nullopt;
  }
  const std::string_view room = word(header);
  if (room.empty() || !header.empty() || envelope.seat < 0 || envelope.seat > 2)
    return std::nullopt;
  if (room != "-") envelope.room = room;
  envelope.text = text.substr(newline + 1);
  return envelope;
}
