// A stand-in for ClickHouse's HTTP interface: answers every statement, keeps the rows of each
// INSERT, and can be told to fail, as a store that is down or full would.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace collector::test {

class FakeClickHouse {
 public:
  FakeClickHouse() {
    server_.Post("/", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string query =
          request.has_param("query") ? request.get_param_value("query") : request.body;
      if (failing) {
        response.status = 500;
        response.set_content("Code: 241, e.displayText() = DB::Exception: Memory limit",
                             "text/plain");
        return;
      }
      if (query.rfind("INSERT", 0) == 0) {
        std::lock_guard<std::mutex> hold(mutex_);
        inserts.push_back(request.body);
      }
      response.set_content("", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeClickHouse() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  size_t RowsStored() {
    std::lock_guard<std::mutex> hold(mutex_);
    size_t rows = 0;
    for (const std::string& insert : inserts)
      for (char c : insert) rows += c == '\n';
    return rows;
  }

  std::atomic<bool> failing{false};
  std::vector<std::string> inserts;

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  std::mutex mutex_;
};

}  // namespace collector::test
