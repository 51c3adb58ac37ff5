#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct CurlApi;

enum class HttpMethod { Get, Post };

/// One request as the caller describes it.
struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::string body;         ///< upload of a POST, sent as raw bytes
  std::string contentType;  ///< "Content-Type" header; "" sends none
  size_t maxBodyBytes = 0;  ///< cap of the response body; 0: the client's setting
};

/// Limits every transfer runs under. The defaults suit the games backend; tests shorten them.
struct HttpSettings {
  long connectTimeoutMs = 10000;
  /// Whole request, connection included. A stalled peer ends here at the latest.
  long requestTimeoutMs = 30000;
  /// A transfer slower than this many bytes per second for `lowSpeedSeconds` is aborted.
  long lowSpeedBytesPerSecond = 1;
  long lowSpeedSeconds = 10;
  /// A response body larger than this fails the request.
  size_t maxBodyBytes = 1u << 20;
  /// Certificate bundle for TLS peers ("" : the system's). Verification is never turned off.
  std::string caFile;
  /// Transfers running at once; later ones wait in order.
  size_t maxConcurrent = 8;
};

/// What became of one request. Read it once isDone() is true; until then only url() is set.
class HttpTransfer {
 public:
  /// Type name written in error log lines.
  static constexpr const char* kTypeName = "engine::HttpTransfer";

  bool isDone() const { return done_; }
  /// The request failed in transport (no connection, refused, time-out, body too large) or the
  /// server answered with a status of 400 or more.
  bool failed() const { return done_ && (transportFailed_ || status_ >= 400); }
  bool transportFailed() const { return transportFailed_; }
  /// HTTP status of the answer; 0 when none arrived.
  long status() const { return status_; }
  bool succeeded2xx() const { return done_ && !transportFailed_ && status_ >= 200 && status_ < 300; }
  const std::string& body() const { return body_; }
  const std::string& url() const { return url_; }
  /// Why it failed ("" when it did not).
  const std::string& error() const { return error_; }

 private:
  friend class HttpClient;
  std::string url_;
  std::string body_;
  std::string error_;
  long status_ = 0;
  bool transportFailed_ = false;
  bool done_ = false;
};

/// HTTP on libcurl's multi interface, stepped by the frame thread: start() and poll() return at
/// once (DNS runs on curl's resolver threads, sockets are non-blocking), and a transfer's outcome
/// is observed only by poll(). No callback is made from inside curl; callers look at their
/// transfers after a poll. Only http:// and https:// are spoken, redirects are not followed and
/// TLS peers are always verified.
class HttpClient {
 public:
  /// Where libcurl comes from, called once on a helper thread: CurlApi::get when empty, or what a
  /// test stands in for it with (returning null: no curl).
  using CurlLoader = std::function<const CurlApi*()>;

  explicit HttpClient(HttpSettings settings = {}, CurlLoader loadCurl = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Starts a request and returns its transfer. A request that cannot even start (a URL curl
  /// refuses, no curl) is done and failed after the next poll (without curl: the next poll after
  /// loading it failed).
  std::shared_ptr<const HttpTransfer> start(HttpRequest request);
  /// Advances every transfer without blocking and marks those that ended. With nothing in flight
  /// it returns at once and allocates nothing.
  void poll();
  /// Waits up to `timeoutMs` for socket activity, then polls. Never called from a frame: for
  /// shutdown and tests. Returns at once when nothing is in flight.
  void wait(int timeoutMs);
  /// While held, requests wait in order and nothing goes out (libcurl is not even loaded): so a
  /// window's first frame does not wait for the network. Releasing starts them at the next poll,
  /// or, the first time, once libcurl has loaded on its helper thread (no frame waits for that).
  void setHeld(bool held);
  bool held() const { return held_; }
  /// Transfers started and not yet done.
  size_t inFlight() const { return active_.size() + queued_.size(); }

  const HttpSettings& settings() const { return settings_; }
  /// Applies to transfers started from now on.
  void setSettings(const HttpSettings& settings) { settings_ = settings; }

 private:
  struct Active;
  static size_t onBody(char* data, size_t size, size_t count, void* user);
  void launch(std::unique_ptr<Active> active);
  void finish(Active& active, int curlCode);
  void collect();
  void startQueued();
  /// True once libcurl is loaded and the multi handle made. The first call starts loading
  /// libcurl on a helper thread; false while it loads, and for good when that failed.
  bool ready();
  /// Requests wait queued while libcurl loads (ready() false, not failed yet).
  bool waitingForCurl();

  HttpSettings settings_;
  CurlLoader loadCurl_;
  const CurlApi* curl_ = nullptr;
  std::future<const CurlApi*> loading_;
  bool curlFailed_ = false;
  bool held_ = false;
  void* multi_ = nullptr;
  std::vector<std::unique_ptr<Active>> active_;
  std::vector<std::unique_ptr<Active>> queued_;
  std::vector<std::shared_ptr<HttpTransfer>> failedEarly_;
};

}  // namespace engine
