#pragma once
// Accepts connections on the listening address and gives each to an HTTP session. An
// address over its share of connections is refused as it is accepted; accepting pauses
// while the process's descriptors are nearly all taken.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <filesystem>
#include <optional>

#include "server/address_limit.h"
#include "server/descriptor_limit.h"
#include "server/hall.h"

class Listener {
 public:
  // Binds and listens at once; throws boost::system::system_error when it cannot. The
  // limit outlives the io_context, whose connections hold its tickets.
  Listener(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint, Hall& hall,
           std::optional<std::filesystem::path> webRoot, AddressLimit& limit);
  void start();
  boost::asio::ip::tcp::endpoint endpoint() const { return acceptor_.local_endpoint(); }

 private:
  void accept();
  void accepted(boost::asio::ip::tcp::socket socket);
  // Accepts again once connections have closed below the descriptor limit.
  void waitForDescriptors();

  boost::asio::ip::tcp::acceptor acceptor_;
  Hall& hall_;
  std::optional<std::filesystem::path> webRoot_;
  AddressLimit& limit_;
  DescriptorLimit descriptors_;
  boost::asio::steady_timer pause_;
  bool failing_ = false;  // accept failed, and has not succeeded since
};
