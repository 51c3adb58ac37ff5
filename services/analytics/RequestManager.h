#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/hub/BaseManager.h"

namespace engine {
enum class HttpMethod;
struct HttpRequest;
class HttpTransfer;
namespace sdk {
class AdvertisingIdQuery;
}
}

/// The service layer's only client of the games backend: builds its URLs (a versioned root, a
/// path and the identification query), sends GETs and JSON POSTs without blocking, and hands each
/// answer to its callback on the frame loop, at most one per frame. Query values are
/// percent-encoded; request log lines (category LDRequests) never show the device identifiers.
class RequestManager : public BaseManager {
 public:
  RequestManager();
  ~RequestManager() override;
  /// Receives the response body, or null when the request failed (transport or status >= 400).
  using OnComplete = std::function<void(const std::string* json)>;
  enum class e_Platforms : int { None = 0, Ios = 1, Android = 2 };

  static constexpr const char* URL_DEV = "http://localhost:3000/v";
  static constexpr int VERSION = 6;

  /// Where URLs point: the production root (a configuration setting), the development root, and
  /// the root given on the command line, which replaces both when set.
  struct Roots {
    std::string prod;
    std::string dev = URL_DEV;
    std::string override;
    /// Instance URLs use the development root (a development build).
    bool devMode = false;
  };

  /// The versioned URL of `path` without query: root + VERSION + "/" + path.
  static std::string GetUrlEmptyStatic(const std::string& path, bool prod, const Roots& roots);
  std::string GetUrlEmpty(const std::string& path) const { return GetUrlEmptyStatic(path, false, _roots); }
  /// GetUrlEmpty(path) + "?" + "&game_key=…&game_version=…&game_ab_testing=…&device_platform=…"
  /// "&device_key=…&device_advertising_id=…" + `gets` (verbatim; callers encode their values).
  std::string GetUrl(const std::string& path, const std::string& gets = "") const;
  /// The same URL appended to `out`.
  void AppendUrl(std::string& out, std::string_view path, std::string_view gets = {}) const;
  static void AppendUrlEmpty(std::string& out, std::string_view path, bool prod, const Roots& roots);

  void SendGet(const std::string& uri, OnComplete action = nullptr);
  void SendPost(const std::string& uri, const std::string& data, OnComplete action = nullptr);
  /// A POST that must arrive: stored in the outbox first and sent until the backend answers 2xx
  /// (this launch or a later one). Without an outbox it is an ordinary POST.
  void SendPostDurable(const std::string& uri, const std::string& data);

  std::string GetGameKey() const;
  std::string GetGameVersion() const;
  std::string GetGameAbTesting() const;
  int GetDevicePlatform() const { return static_cast<int>(GetPlatform()); }
  std::string GetDeviceKey() const;
  std::string GetDeviceAdvertisingId() const { return GetAdvertisingId(); }

  const Roots& roots() const { return _roots; }
  void setRoots(Roots roots) { _roots = std::move(roots); }
  /// Requests sent with a callback whose answer has not been delivered yet.
  size_t pendingCount() const { return _requests.size(); }

  /// `text` with the values of device identifiers (query parameters and JSON members named
  /// device_key, device_advertising_id, advertising_id) replaced by "<redacted>".
  static std::string RedactDeviceIds(const std::string& text);
  /// The roots a process uses: `config`'s production root, the development root, the command
  /// line's `override`, development mode in a development build.
  static Roots RootsFor(const std::string& prodRoot, const std::string& override);

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  e_Platforms GetPlatform() const { return e_Platforms::Android; }
  std::string GetAdvertisingId() const;
  /// With the LDRequests category on: "[Ludora - Request]" and the parts, device identifiers
  /// redacted, put together in a kept line.
  template <class... Parts>
  void DebugLog(const Parts&... parts) const {
    if (!Logging()) return;
    _logLine.assign(kLogPrefix);
    (_logLine.append(std::string_view(parts)), ...);
    WriteLogLine(kLogPrefix.size());
  }
  bool Logging() const;
  /// Redacts _logLine from `from` on and writes it.
  void WriteLogLine(size_t from) const;
  /// Starts the request on the world's client (a refused root fails it) and tracks its answer.
  /// Without a client nothing is built: the request fails at the next update.
  void Start(engine::HttpMethod method, const std::string& uri, const std::string* body, OnComplete action);
  void Track(std::shared_ptr<const engine::HttpTransfer> transfer, OnComplete action);

  Roots _roots;
  std::unique_ptr<engine::sdk::AdvertisingIdQuery> _adIdQuery;
  /// In-flight requests with a callback, in the order they were sent.
  std::vector<std::pair<std::shared_ptr<const engine::HttpTransfer>, OnComplete>> _requests;
  bool _warnedNoClient = false;
  static constexpr std::string_view kLogPrefix = "[Ludora - Request]";
  static constexpr size_t kLogLineRoom = 1024;
  /// Requests waiting for their answer that fit without growing the list.
  static constexpr size_t kRequestRoom = 8;
  mutable std::string _logLine;
};
