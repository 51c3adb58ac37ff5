#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "backend/BackendConfig.h"
#include "backend/BackendStore.h"

namespace httplib {
class Server;
}

namespace backend {

/// How the backend misbehaves on purpose, to see what the game does when its backend does.
enum class Fault {
  None,
  Status500,  ///< every call under /v6/ answers 500
  Stall,      ///< every call under /v6/ waits `stallMs` before it answers (the client gives up first)
  Malformed,  ///< every call under /v6/ is handled, then answered 200 with a body that is not JSON
};

/// Fault by name ("none", "500", "stall", "malformed"); false for an unknown name.
bool parseFault(const std::string& name, Fault& out);

/// The games backend for development: the analytics session upload, the cross-promotion calls,
/// the game settings, a page listing the latest sessions, and the same as JSON.
class BackendServer {
 public:
  static constexpr int kVersion = 6;

  BackendServer(BackendStore& store, BackendConfig config);
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  /// Binds `host`:`port` (0: any free port). Returns the port, or -1 when it cannot bind.
  int bind(const std::string& host, int port);
  /// Serves until stop(), on the calling thread.
  void listen();
  /// bind() then listen() on a thread of its own; returns the port or -1.
  int startInBackground(const std::string& host, int port);
  /// Stops serving (stalled calls end at once) and joins the background thread.
  void stop();

  void setFault(Fault fault, int stallMs = 0);
  /// Session posts answered 2xx since start (stored or duplicate).
  int64_t acceptedPosts() const { return accepted_; }

 private:
  void routes();
  bool misbehave(const void* request, void* response);

  BackendStore& store_;
  BackendConfig config_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::mutex faultMutex_;
  std::condition_variable stopped_;
  Fault fault_ = Fault::None;
  int stallMs_ = 0;
  bool stopping_ = false;
  std::atomic<int64_t> accepted_{0};
  std::string promoPng_;
};

/// The page at "/": latest sessions and a chart of sessions per day, as one HTML document.
std::string sessionsPage(BackendStore& store);
/// The same as JSON: {"count": n, "per_day": [{"day", "count"}], "sessions": [...]}.
nlohmann::json sessionsJson(BackendStore& store, int limit);

/// Now in milliseconds since 1970 (UTC).
int64_t unixNowMs();

}  // namespace backend
