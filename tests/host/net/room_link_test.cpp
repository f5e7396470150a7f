/*
 * Checks that roomLink and parseJoinTarget undo each other: the link for each server must match
 * the table exactly, and reading it back must give the same room and server.
 */
#include "host/net/room_link.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each server's link, and the same server and room read back from it as --join reads it.
TEST(RoomLink, EveryServersLinkLeadsBackToItsRoom) {
  // Port 443 without ?tls would be read back as TLS, so ws on 443 gets the http form. A path other
  // than /ws travels in server=, with its own = and & escaped.
  const std::pair<const char*, const char*> cases[] = {
      {"ws://127.0.0.1:8765/ws", "skarnfeld://127.0.0.1:8765/K7QM-2XPA"},
      {"ws://example.org/ws", "skarnfeld://example.org/K7QM-2XPA"},
      {"ws://[::1]:9/ws", "skarnfeld://[::1]:9/K7QM-2XPA"},
      {"wss://example.org/ws", "skarnfeld://example.org/K7QM-2XPA?tls"},
      {"wss://example.org:8443/ws", "skarnfeld://example.org:8443/K7QM-2XPA?tls"},
      {"wss://[::1]:443/ws", "skarnfeld://[::1]/K7QM-2XPA?tls"},
      {"ws://example.org:443/ws", "http://example.org:443/?room=K7QM-2XPA"},
      {"wss://example.org/game/ws",
       "https://example.org/?room=K7QM-2XPA&server=wss://example.org/game/ws"},
      {"ws://h:81/w?a=1&b=2", "http://h:81/?room=K7QM-2XPA&server=ws://h:81/w?a%3D1%26b%3D2"},
  };
  for (const auto& [url, link] : cases) {
    const ServerAddress server = parseServerUrl(url);
    EXPECT_EQ(roomLink(server, "K7QM-2XPA"), link) << url;
    const JoinTarget back = parseJoinTarget(roomLink(server, "K7QM-2XPA"));
    EXPECT_EQ(back.room, "K7QM-2XPA") << url;
    ASSERT_TRUE(back.server) << url;
    EXPECT_EQ(back.server->url(), server.url()) << url;
  }
}

}  // namespace
