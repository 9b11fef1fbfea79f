// A raw client of the transports that writes its request in parts, with pauses between them.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace remote {

class SlowClient {
 public:
  // From `source` (any 127.x.y.z address stands for another client of the loopback).
  explicit SlowClient(uint16_t port, const char* source = nullptr) : socket_(io_) {
    if (source) {
      socket_.open(boost::asio::ip::tcp::v4());
      socket_.bind({boost::asio::ip::make_address(source), 0});
    }
    socket_.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  }
  // False once the server has closed the connection.
  bool Write(std::string_view bytes) {
    boost::system::error_code ec;
    boost::asio::write(socket_, boost::asio::buffer(bytes), ec);
    return !ec;
  }
  // Everything until the server closes, or "<open>" when it is still open after `wait`.
  std::string ReadToClose(std::chrono::milliseconds wait) {
    std::string reply;
    auto deadline = std::chrono::steady_clock::now() + wait;
    socket_.non_blocking(true);
    while (std::chrono::steady_clock::now() < deadline) {
      char buffer[4096];
      boost::system::error_code ec;
      size_t n = socket_.read_some(boost::asio::buffer(buffer), ec);
      reply.append(buffer, n);
      if (ec == boost::asio::error::would_block) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      } else if (ec) {
        return reply;
      }
    }
    return "<open>";
  }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
};

}  // namespace remote
