/*
 * Seats two clients in a new room and reads every message that seating causes, so a test starts
 * with nothing pending on either connection. Both connections stay open as long as the object
 * lives, and the room code and tokens are kept for resuming after a client is dropped.
 */
#pragma once
// Two players seated in one room of a running server: NATO created it, the WTO joined.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/server/test_client.h"

struct SeatedPair {
  std::unique_ptr<TestClient> nato, wto;
  std::string room;
  std::array<std::string, 2> tokens;

  explicit SeatedPair(unsigned short port)
      : nato(std::make_unique<TestClient>(port)), wto(std::make_unique<TestClient>(port)) {
    nato->send(protocol::Create{});
    const auto created = nato->expect<protocol::Seated>();
    EXPECT_EQ(created.seat, 1);
    // The creator hears of an absent opponent first and of a present one only after the join, so
    // this Presence has to be read before the later one.
    EXPECT_EQ(nato->expect<protocol::Presence>().opponent, protocol::Opponent::absent);
    room = created.room;
    tokens[0] = created.token;
    wto->send(protocol::Join{room});
    const auto joined = wto->expect<protocol::Seated>();
    EXPECT_EQ(joined.seat, 2);
    EXPECT_EQ(joined.room, room);
    tokens[1] = joined.token;
    EXPECT_EQ(wto->expect<protocol::Presence>().opponent, protocol::Opponent::present);
    EXPECT_EQ(nato->expect<protocol::Presence>().opponent, protocol::Opponent::present);
  }

  // Seats count from 1 while tokens counts from 0: seat 2 goes with tokens[1]. Any number but 1
  // gives the WTO.
  TestClient& seat(int number) { return number == 1 ? *nato : *wto; }
};
