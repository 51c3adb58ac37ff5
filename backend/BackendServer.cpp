/*
 * Answers the game's backend calls over HTTP from a fixed config and a BackendStore, and can fail
 * on purpose. The constructor registers the routes; after that a port is bound, then served, then
 * stopped. Handlers run on the HTTP library's worker threads, so the fault state sits behind
 * faultMutex_, the accepted count is atomic and the config is only read. Calls under the version
 * prefix pass through the fault wrapper, while the pages and the image do not.
 */
#include "backend/BackendServer.h"

#include <httplib.h>

#include <chrono>

#include "backend/PromoVideo.h"
#include "backend/SessionSchema.h"

namespace backend {

namespace {

void json(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  // The `replace` handler swaps invalid UTF-8 for a replacement character. The default handler
  // would throw, and answers can repeat text taken from the request.
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void error(httplib::Response& res, int status, const std::string& why) { json(res, status, {{"error", why}}); }

std::string param(const httplib::Request& req, const char* key) {
  return req.has_param(key) ? req.get_param_value(key) : std::string();
}

}  // namespace

int64_t unixNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// An unknown name leaves `out` as it was.
bool parseFault(const std::string& name, Fault& out) {
  if (name == "none") out = Fault::None;
  else if (name == "500") out = Fault::Status500;
  else if (name == "stall") out = Fault::Stall;
  else if (name == "malformed") out = Fault::Malformed;
  else return false;
  return true;
}

// The store is held by reference and must outlive the server. The handlers capture `this`, so the
// object has to stay in place.
BackendServer::BackendServer(BackendStore& store, BackendConfig config)
    : store_(store), config_(std::move(config)), server_(std::make_unique<httplib::Server>()), promoPng_(promoVideoPng()) {
  // 1u << 20 is 1,048,576 bytes, the largest request body accepted.
  server_->set_payload_max_length(1u << 20);
  server_->set_read_timeout(5, 0);
  server_->set_keep_alive_timeout(2);
  server_->set_tcp_nodelay(true);
  server_->set_keep_alive_max_count(100);
  server_->set_write_timeout(5, 0);
  routes();
}

// The thread must be joined before the members go: destroying a joinable std::thread ends the
// program.
BackendServer::~BackendServer() { stop(); }

// A call already stalling keeps the wait it started with; the new values apply to later checks.
void BackendServer::setFault(Fault fault, int stallMs) {
  std::lock_guard<std::mutex> lock(faultMutex_);
  fault_ = fault;
  stallMs_ = stallMs;
}

// True means the response is already filled in and the handler must not run.
bool BackendServer::misbehave(const void* request, void* response) {
  auto& res = *static_cast<httplib::Response*>(response);
  (void)request;
  std::unique_lock<std::mutex> lock(faultMutex_);
  switch (fault_) {
    case Fault::None: return false;
    case Fault::Status500: error(res, 500, "the backend is failing on purpose (fault 500)"); return true;
    case Fault::Malformed: return false;  // handled normally; the answer is spoiled afterwards
    case Fault::Stall:
      // The wait releases faultMutex_, so other calls and setFault() carry on meanwhile. It ends
      // early only when stopping_ is set.
      stopped_.wait_for(lock, std::chrono::milliseconds(stallMs_), [&] { return stopping_; });
      error(res, 503, "stalled on purpose");
      return true;
  }
  return false;
}

void BackendServer::routes() {
  httplib::Server& s = *server_;
  const std::string v = "/v" + std::to_string(kVersion);
  // Every call of the API goes through the fault modes: before (500, stall) or after (malformed).
  const auto api = [this](httplib::Server::Handler handler) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
      if (misbehave(&req, &res)) return;
      handler(req, res);
      // Locked only after the handler returns, so handlers do not hold each other up. The work is
      // already done by now: a session is stored even though its answer gets spoiled.
      std::lock_guard<std::mutex> lock(faultMutex_);
      if (fault_ == Fault::Malformed) {
        res.status = 200;
        res.set_content("{\"data\": <<not json", "application/json");
      }
    };
  };

  s.Post(v + "/analytics/session", api([this](const httplib::Request& req, httplib::Response& res) {
    // With exceptions turned off, bad JSON comes back as a discarded value.
    nlohmann::json record = nlohmann::json::parse(req.body, nullptr, false);
    if (record.is_discarded()) return error(res, 400, "the body is not JSON");
    // This has to come before addSession(), which reads the session's fields without checking that
    // they exist.
    const std::string why = validateSessionRecord(record);
    if (!why.empty()) return error(res, 400, why);
    // A repeated upload also gets 200 and counts as accepted, so the count can exceed the rows
    // stored.
    switch (store_.addSession(record, req.body, unixNowMs())) {
      case BackendStore::Insert::Stored: ++accepted_; return json(res, 200, {{"status", "stored"}});
      case BackendStore::Insert::Duplicate: ++accepted_; return json(res, 200, {{"status", "duplicate"}});
      case BackendStore::Insert::Failed: return error(res, 500, "the session could not be stored");
    }
  }));

  for (const char* action : {"request", "display", "click"}) {
    s.Get(v + "/ads/" + action, api([this, a = std::string(action)](const httplib::Request& req, httplib::Response& res) {
      const std::string device = param(req, "device_key");
      // Calls without a device_key all share one id, that of the empty key.
      const int64_t deviceId = store_.deviceId(device);
      store_.addAdEvent(a, deviceId, param(req, "ads_game_key"), unixNowMs());
      if (a != "request") return json(res, 200, {{"status", "ok"}});
      const PromoBox& b = config_.box;
      std::string video = b.video;
      // The Host header is the name the client reached this server by, so a path built on it is
      // reachable for that client too.
      if (!video.empty() && video.front() == '/') video = "http://" + req.get_header_value("Host") + video;
      nlohmann::json ad = {{"game_key", b.game_key}, {"game_id", b.game_id}, {"video_id", b.video_id},
                           {"device_id", deviceId},  {"link", b.link},       {"video", video},
                           {"name", b.name}};
      json(res, 200, {{"data", ad}});
    }));
  }

  s.Get(v + R"(/games/setting/([^/]+)/([^/]+))", api([this](const httplib::Request& req, httplib::Response& res) {
    const std::string key = req.matches[1].str() + "/" + req.matches[2].str();
    // find() adds nothing for an unknown key, which keeps the map unchanged while several threads
    // read it.
    const auto it = config_.settings.find(key);
    if (it == config_.settings.end()) return error(res, 404, "no settings for " + key);
    json(res, 200, it->second);
  }));

  s.Get("/media/promo.png", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(promoPng_, "image/png");
  });

  s.Get("/", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(sessionsPage(store_), "text/html; charset=utf-8");
  });

  s.Get("/sessions.json", [this](const httplib::Request& req, httplib::Response& res) {
    int limit = 100;
    // Text that is not a number counts as 0 and is raised to 1; 50000 is cut to 10000.
    if (req.has_param("limit")) limit = std::clamp(std::atoi(req.get_param_value("limit").c_str()), 1, 10000);
    json(res, 200, sessionsJson(store_, limit));
  });
}

int BackendServer::bind(const std::string& host, int port) {
  if (port == 0) return server_->bind_to_any_port(host);
  return server_->bind_to_port(host, port) ? port : -1;
}

void BackendServer::listen() { server_->listen_after_bind(); }

int BackendServer::startInBackground(const std::string& host, int port) {
  // Binding on the calling thread reports a failure before any thread is started.
  const int bound = bind(host, port);
  if (bound < 0) return -1;
  thread_ = std::thread([this] { listen(); });
  // Serving once is_running() turns true; until then a connection waits in the listen queue.
  for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void BackendServer::stop() {
  {
    // Set under the mutex so that a stalling call cannot miss it between testing stopping_ and
    // going to sleep.
    std::lock_guard<std::mutex> lock(faultMutex_);
    stopping_ = true;
  }
  // Stalled calls are woken before the join, which would otherwise last as long as their stall.
  stopped_.notify_all();
  server_->stop();
  // After a join the thread is no longer joinable, so the destructor may call stop() again.
  if (thread_.joinable()) thread_.join();
}

}  // namespace backend
