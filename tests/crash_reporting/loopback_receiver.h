#pragma once
// An HTTP receiver on 127.0.0.1 that keeps the body of every request it is sent and answers
// 200; it stands in for the error-report service.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::testing {

class LoopbackReceiver {
 public:
  LoopbackReceiver() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 8);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { loop(); });
  }
  ~LoopbackReceiver() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }
  std::vector<std::string> bodies() {
    std::lock_guard<std::mutex> guard(lock_);
    return bodies_;
  }

 private:
  void loop() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 50) != 1) continue;
      int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) serve(fd);
    }
  }

  static std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  void serve(int fd) {
    std::string data;
    char buf[65536];
    std::size_t header_end = std::string::npos, length = 0;
    bool continued = false;
    while (true) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 5000) != 1) break;
      auto n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      data.append(buf, static_cast<std::size_t>(n));
      if (header_end == std::string::npos && (header_end = data.find("\r\n\r\n")) != std::string::npos) {
        auto headers = lower(data.substr(0, header_end));
        if (auto at = headers.find("content-length:"); at != std::string::npos)
          length = std::stoul(headers.substr(at + 15));
        if (headers.find("expect: 100-continue") != std::string::npos && !continued) {
          const char go[] = "HTTP/1.1 100 Continue\r\n\r\n";
          send(fd, go, sizeof go - 1, MSG_NOSIGNAL);
          continued = true;
        }
      }
      if (header_end != std::string::npos && data.size() >= header_end + 4 + length) {
        {
          std::lock_guard<std::mutex> guard(lock_);
          bodies_.push_back(data.substr(header_end + 4, length));
        }
        const char ok[] =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
        send(fd, ok, sizeof ok - 1, MSG_NOSIGNAL);
        break;
      }
    }
    close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::string> bodies_;
};

}  // namespace vantrel::testing
