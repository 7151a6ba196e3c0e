// A small HTTP server on 127.0.0.1 for the URL request tests: it records
// each request and answers as the test says, after an optional delay.
// One connection at a time; every answer closes its connection.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zel::test {

struct HttpRequestSeen {
  // The query is the raw text after the first '?', without the '?' and with no percent-decoding.
  std::string method, path, query, body;
  // A header sent twice keeps its last value.
  std::map<std::string, std::string> headers;  // names in lower case
};

// Extra headers only: serve() adds Content-Length and Connection itself.
struct HttpAnswer {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  int delayMs = 0;
};

// One background thread accepts, reads, records and answers. The responder runs on that thread, so
// what it captures must outlive the server and needs its own guard if the test touches it
// meanwhile.
class LoopbackHttpServer {
 public:
  using Responder = std::function<HttpAnswer(const HttpRequestSeen &)>;

  explicit LoopbackHttpServer(Responder responder) : responder_(std::move(responder)) {
    // Port 0 lets the system pick a free port, which port() then reports.
    listener_.createListener(0, "127.0.0.1");
    // Started in the body, when every member, including those declared after thread_, has been
    // constructed.
    thread_ = std::thread([this] { serve(); });
  }

  ~LoopbackHttpServer() {
    // Set before the close, so that serve(), once its wait ends, sees it and returns. The join
    // then keeps the members alive until the thread is done.
    stop_ = true;
    listener_.close();
    if (thread_.joinable()) thread_.join();
  }

  int port() const { return listener_.getBoundPort(); }
  std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port()) + path; }

  // Returns a copy made under the lock, so the test can read it while more requests arrive.
  std::vector<HttpRequestSeen> seen() const {
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
  }

 private:
  void serve() {
    while (!stop_) {
      std::unique_ptr<juce::StreamingSocket> client(listener_.waitForNextConnection());
      if (!client || stop_) return;
      HttpRequestSeen request;
      // An incomplete request is neither recorded nor answered; its connection closes as client
      // goes out of scope.
      if (!readRequest(*client, request)) continue;
      {
        // Recorded before the delay, so a test can see a request whose answer is still pending.
        // The lock is released before the responder runs, which may therefore call seen().
        std::lock_guard<std::mutex> hold(lock_);
        seen_.push_back(request);
      }
      const HttpAnswer answer = responder_(request);
      // Sleeps in steps of 10 ms so that the destructor isn't held up by a long delay; 25 ms
      // becomes three steps, 30 ms.
      for (int waited = 0; waited < answer.delayMs && !stop_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " Answer\r\n";
      for (const auto &[name, value] : answer.headers) out += name + ": " + value + "\r\n";
      out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
      out += answer.body;
      client->write(out.data(), static_cast<int>(out.size()));
    }
  }

  static bool readRequest(juce::StreamingSocket &client, HttpRequestSeen &request) {
    std::string data;
    char buffer[4096];
    size_t end = std::string::npos;
    // Searches all the data again after each read, since the blank line may be split between two
    // reads.
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
      if (client.waitUntilReady(true, 3000) <= 0) return false;
      const int got = client.read(buffer, sizeof buffer, false);
      if (got <= 0) return false;
      data.append(buffer, static_cast<size_t>(got));
    }
    std::string head = data.substr(0, end);
    // The last read may have brought the start of the body along with the head.
    std::string rest = data.substr(end + 4);
    const size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
    // "/a?b=1", split into path "/a" and query "b=1".
    const size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
    request.method = first.substr(0, sp1);
    const std::string target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    const size_t q = target.find('?');
    request.path = target.substr(0, q);
    if (q != std::string::npos) request.query = target.substr(q + 1);
    size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
      size_t next = head.find("\r\n", at);
      if (next == std::string::npos) next = head.size();
      const std::string line = head.substr(at, next - at);
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (auto &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        request.headers[name] = line.substr(v);
      }
      at = next + 2;
    }
    size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end())
      length = std::stoul(it->second);
    // A client that closes or stays silent for 3 seconds ends the wait, and the request is kept
    // with the shorter body.
    while (rest.size() < length) {
      if (client.waitUntilReady(true, 3000) <= 0) break;
      const int got = client.read(buffer, sizeof buffer, false);
      if (got <= 0) break;
      rest.append(buffer, static_cast<size_t>(got));
    }
    // Without a Content-Length the length is 0 and the body is empty.
    request.body = rest.substr(0, length);
    return true;
  }

  Responder responder_;
  juce::StreamingSocket listener_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  std::vector<HttpRequestSeen> seen_;
};

}  // namespace zel::test
