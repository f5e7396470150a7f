/*
 * Tries random ports from 20000 to 32767 until one binds on 127.0.0.1. The trial acceptor closes
 * on return, leaving the port to the caller.
 */
#include "tests/server/free_port.h"

#include <boost/asio.hpp>
#include <random>

namespace net = boost::asio;

unsigned short freePort() {
  static std::mt19937 pick(std::random_device{}());
  std::uniform_int_distribution<int> below(20000, 32767);
  net::io_context io;
  for (;;) {
    const auto port = static_cast<unsigned short>(below(pick));
    boost::system::error_code error;
    // A new acceptor each round, as a failed bind leaves the old one open.
    net::ip::tcp::acceptor acceptor(io);
    acceptor.open(net::ip::tcp::v4(), error);
    if (!error) acceptor.bind({net::ip::make_address("127.0.0.1"), port}, error);
    if (!error) return port;
  }
}
