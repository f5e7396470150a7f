// The addresses players have, read as the page reads them: each server address to the
// WebSocket URL the page would open for it, each room's link to its code and server, and
// what is refused, with the reason.
#include "host/net/server_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An address as a player may type it and the exact url() it must lead to.
struct Good {
  std::string given, url;
  // Handed on as the parser's second argument; rows that leave it out get false.
  bool securePage = false;
};

TEST(ServerAddress, ReadsEachFormThePageReads) {
  const Good cases[] = {
      {"ws://127.0.0.1:8765/ws", "ws://127.0.0.1:8765/ws"},
      {"127.0.0.1:8765", "ws://127.0.0.1:8765/ws"},
      {"  example.org  ", "ws://example.org/ws"},
      {"Example.ORG", "ws://example.org/ws"},
      {"http://example.org:8080", "ws://example.org:8080/ws"},
      {"https://example.org", "wss://example.org/ws"},
      {"https://example.org/", "wss://example.org/ws"},
      {"https://example.org:443", "wss://example.org/ws"},
      {"https://example.org:80", "wss://example.org:80/ws"},
      {"HTTPS://example.org:8443/", "wss://example.org:8443/ws"},
      {"wss://example.org/game/ws?v=1#top", "wss://example.org/game/ws?v=1"},
      {"ws://example.org", "ws://example.org/ws"},
      {"ws://example.org:80/ws", "ws://example.org/ws"},
      {"wss://example.org:443/ws", "wss://example.org/ws"},
      {"ws://example.org:443", "ws://example.org:443/ws"},
      {"ws://example.org:08765", "ws://example.org:8765/ws"},
      {"ws://example.org:/ws", "ws://example.org/ws"},
      {"ws://[::1]:9/w", "ws://[::1]:9/w"},
      {"[::1]", "ws://[::1]/ws"},
      {"my_host-2.lan", "ws://my_host-2.lan/ws"},
      // A page served over https speaks wss:// to every server; the given scheme's own port
      // is no port.
      {"example.org:8765", "wss://example.org:8765/ws", true},
      {"ws://example.org", "wss://example.org/ws", true},
      {"http://example.org:80", "wss://example.org/ws", true},
  };
  // The exception is caught inside the loop, so a refused address is reported with its reason and
  // the remaining rows are still checked.
  for (const Good& c : cases) {
    try {
      EXPECT_EQ(parseServerUrl(c.given, c.securePage).url(), c.url) << c.given;
    } catch (const std::invalid_argument& error) {
      ADD_FAILURE() << c.given << " refused: " << error.what();
    }
  }
  // The separate fields are what a connection needs: the port is text, and the path carries the
  // query along.
  const ServerAddress address = parseServerUrl("wss://[::1]:9443/ws?v=1");
  EXPECT_TRUE(address.secure);
  EXPECT_EQ(address.host, "::1") << "the host to resolve has no brackets";
  EXPECT_EQ(address.port, "9443");
  EXPECT_EQ(address.path, "/ws?v=1");
  // url() leaves a default port out, but the field is filled in from the scheme: 443 for https, 80
  // for an address without one.
  EXPECT_EQ(parseServerUrl("https://example.org").port, "443");
  EXPECT_EQ(parseServerUrl("example.org").port, "80");
}

// Shared by the server and the join tests; the reason is the whole message, not a part of it.
struct Bad {
  std::string given, reason;
};

TEST(ServerAddress, RefusesWhatIsNoServerSayingWhy) {
  // Blanks are trimmed first, so two spaces are refused as empty and not as a bad host. The ports
  // 0 and 65536 lie just outside the range on either side. Brackets are for IPv6 only, so
  // [example.org] is refused although the bare name is a good host. A user name has a message of
  // its own instead of failing as a bad host name.
  const Bad cases[] = {
      {"", "the server's address is empty"},
      {"  ", "the server's address is empty"},
      {"ftp://example.org", "'ftp://' is none of ws://, wss://, http:// and https://"},
      {"skarnfeld://example.org/K7QM-2XPA",
       "'skarnfeld://' is none of ws://, wss://, http:// and https://"},
      {"ws://", "the server's address names no host"},
      {"ws://:8765/ws", "the server's address names no host"},
      {"ws://user@example.org", "a server's address has no user name"},
      {"ws://exa mple.org", "'exa mple.org' is no host name (letters, digits, - and .)"},
      {"ws://example..org", "'example..org' is no host name (letters, digits, - and .)"},
      {"ws://example.org.", "'example.org.' is no host name (letters, digits, - and .)"},
      {"ws://[::1", "no ] after the IPv6 address"},
      {"ws://[::1]x", "junk after the address"},
      {"ws://[]:80", "no IPv6 address in the [ ]"},
      {"ws://[example.org]", "no IPv6 address in the [ ]"},
      {"ws://h:0/ws", "the port must be a number from 1 to 65535"},
      {"ws://h:65536/ws", "the port must be a number from 1 to 65535"},
      {"ws://h:123456/ws", "the port must be a number from 1 to 65535"},
      {"ws://h:8a/ws", "the port must be a number from 1 to 65535"},
      {"h:-1", "the port must be a number from 1 to 65535"},
  };
  for (const Bad& c : cases) {
    try {
      const ServerAddress address = parseServerUrl(c.given);
      // Getting here means the address was accepted; showing what it was read as tells which part
      // was misjudged.
      ADD_FAILURE() << c.given << " read as " << address.url();
    } catch (const std::invalid_argument& error) {
      // what() is a char pointer and the reason a std::string, so the texts are compared and not
      // the addresses.
      EXPECT_EQ(error.what(), c.reason) << c.given;
    }
  }
}

// The room is expected in its normal form, upper case with the hyphen, however it was given.
struct GoodJoin {
  std::string given, room, server;  // server empty: none named
};

TEST(JoinTarget, ReadsACodeThePagesLinkAndASkarnfeldLink) {
  const GoodJoin cases[] = {
      {"K7QM-2XPA", "K7QM-2XPA", ""},
      {" k7qm2xpa ", "K7QM-2XPA", ""},
      // The page's link: without server= the page plays through the server that sent it.
      {"https://example.org/?room=K7QM-2XPA", "K7QM-2XPA", "wss://example.org/ws"},
      {"https://example.org:8443/play/?room=k7qm2xpa#x", "K7QM-2XPA", "wss://example.org:8443/ws"},
      {"https://example.org:80/?room=K7QM-2XPA", "K7QM-2XPA", "wss://example.org:80/ws"},
      {"http://127.0.0.1:8765/?room=K7QM-2XPA", "K7QM-2XPA", "ws://127.0.0.1:8765/ws"},
      {"http://localhost:8000/index.html?server=127.0.0.1%3A8765&room=K7QM-2XPA", "K7QM-2XPA",
       "ws://127.0.0.1:8765/ws"},
      {"http://localhost:8000/?room=K7QM-2XPA&server=ws%3A%2F%2Fgame.lan%3A9%2Fws", "K7QM-2XPA",
       "ws://game.lan:9/ws"},
      // A '+' in the query is a blank, as URLSearchParams reads it, and blanks are trimmed.
      {"http://localhost:8000/?room=K7QM-2XPA&server=+game.lan%3A9+", "K7QM-2XPA",
       "ws://game.lan:9/ws"},
      // Over https the page speaks wss:// to the server it was given.
      {"https://example.org/?server=ws%3A%2F%2Fgame.example.org%2Fws&room=K7QM-2XPA", "K7QM-2XPA",
       "wss://game.example.org/ws"},
      {"skarnfeld://127.0.0.1:8765/K7QM-2XPA", "K7QM-2XPA", "ws://127.0.0.1:8765/ws"},
      {"SKARNFELD://game.lan/k7qm-2xpa/", "K7QM-2XPA", "ws://game.lan/ws"},
      // A server behind TLS: ?tls, or TLS's own port as the page writes it.
      {"skarnfeld://example.org/K7QM-2XPA?tls", "K7QM-2XPA", "wss://example.org/ws"},
      {"skarnfeld://example.org:8443/K7QM-2XPA/?TLS", "K7QM-2XPA", "wss://example.org:8443/ws"},
      {"skarnfeld://example.org:443/K7QM-2XPA", "K7QM-2XPA", "wss://example.org/ws"},
  };
  for (const GoodJoin& c : cases) {
    try {
      const JoinTarget target = parseJoinTarget(c.given);
      EXPECT_EQ(target.room, c.room) << c.given;
      // A bare code must come back with no server at all, which the empty string stands for here.
      EXPECT_EQ(target.server ? target.server->url() : "", c.server) << c.given;
    } catch (const std::invalid_argument& error) {
      ADD_FAILURE() << c.given << " refused: " << error.what();
    }
  }
}

TEST(JoinTarget, RefusesWhatIsNoRoomSayingWhy) {
  // O0O0-1I1I has the right length and shape, so it is its characters that are refused. A link
  // needs its scheme: example.org/?room=... is taken for neither a code nor a link. A bad server
  // or port inside a link gives the same message as in the table for plain addresses. In a
  // skarnfeld link tls is a bare flag, so ?tls=no is refused instead of being read as plain, and
  // nothing but a slash may follow the code in the path.
  const Bad cases[] = {
      {"", "'' is no room code (eight letters and digits, as K7QM-2XPA) and no room's link"},
      {"O0O0-1I1I",
       "'O0O0-1I1I' is no room code (eight letters and digits, as K7QM-2XPA) and no room's link"},
      {"example.org/?room=K7QM-2XPA",
       "'example.org/?room=K7QM-2XPA' is no room code (eight letters and digits, as K7QM-2XPA) "
       "and no room's link"},
      {"https://example.org/", "the link names no room (room=CODE)"},
      {"https://example.org/?room=K7QM", "'K7QM' is no room code (eight letters and digits)"},
      {"https://example.org/?room=K7QM-2XPA&server=ftp%3A%2F%2Fh",
       "'ftp://' is none of ws://, wss://, http:// and https://"},
      {"https://user@example.org/?room=K7QM-2XPA", "a server's address has no user name"},
      {"ftp://example.org/?room=K7QM-2XPA", "'ftp://' links are none of the game's"},
      {"skarnfeld://127.0.0.1:8765/", "a skarnfeld: link is skarnfeld://HOST[:PORT]/CODE[?tls]"},
      {"skarnfeld://127.0.0.1:8765/K7QM-2XPA/more",
       "a skarnfeld: link is skarnfeld://HOST[:PORT]/CODE[?tls]"},
      {"skarnfeld://127.0.0.1:8765/K7QM-2XPA?x=1",
       "a skarnfeld: link is skarnfeld://HOST[:PORT]/CODE[?tls]"},
      {"skarnfeld://127.0.0.1:8765/K7QM-2XPA?tls=no",
       "a skarnfeld: link is skarnfeld://HOST[:PORT]/CODE[?tls]"},
      {"skarnfeld:///K7QM-2XPA", "the link names no server"},
      {"skarnfeld://h:99999/K7QM-2XPA", "the port must be a number from 1 to 65535"},
      {"skarnfeld://h/O0O0-1I1I", "'O0O0-1I1I' is no room code (eight letters and digits)"},
  };
  for (const Bad& c : cases) {
    try {
      const JoinTarget target = parseJoinTarget(c.given);
      // The room alone is shown, as target.server may be empty.
      ADD_FAILURE() << c.given << " read as " << target.room;
    } catch (const std::invalid_argument& error) {
      // A link and a bare code have different messages for a bad room, so the full text also shows
      // which way the input was read.
      EXPECT_EQ(error.what(), c.reason) << c.given;
    }
  }
}

}  // namespace
