/*
 * Builds backend URLs that carry the game and device parameters, sends requests to them and hands
 * the answers to callbacks. A send passes through Start to the HTTP client, and Track keeps the
 * transfer with its callback until update finds it done, so answers arrive during update and not
 * inside the send. Durable posts go to the outbox instead and have no callback. The roots are
 * chosen in awake, which therefore has to run before a URL is built. Log text has its device
 * identifiers blanked before it is written.
 */
#include "services/analytics/RequestManager.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpSystem.h"
#include "engine/net/PostOutbox.h"
#include "engine/net/UrlEncoding.h"
#include "engine/platform/AppIdentity.h"
#include "engine/sdk/attribution/AdvertisingId.h"
#include "services/analytics/BackendRoot.h"
#include "services/analytics/SdkCallLog.h"
#include "services/hub/ABTestingManager.h"
#include "services/hub/BuildKind.h"
#include "services/hub/PGConfig.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"

namespace {

constexpr const char* kJson = "application/json";

// The names of the device identifiers, as a query parameter and as a JSON member.
struct DeviceIdName {
  std::string_view query;
  std::string_view member;
};
// A row holds both spellings of one identifier; a new identifier put into URLs or records needs a
// row here to be kept out of the log.
constexpr DeviceIdName kDeviceIdNames[] = {
    {"device_key=", "\"device_key\":\""},
    {"device_advertising_id=", "\"device_advertising_id\":\""},
    {"advertising_id=", "\"advertising_id\":\""},
};
constexpr std::string_view kRedacted = "<redacted>";

// From `from` on: replaces the value after each "<name>=" (up to "&" or the end) and after each
// "\"<name>\":\"" (up to the closing quote).
void redact(std::string& text, size_t from, const DeviceIdName& name) {
  for (size_t at = from; (at = text.find(name.query, at)) != std::string::npos;) {
    // "advertising_id=" also occurs inside "device_advertising_id=", where the character before it
    // is "_"; this check skips that match, which belongs to the longer name's row.
    const bool boundary = at == from || text[at - 1] == '&' || text[at - 1] == '?';
    at += name.query.size();
    if (!boundary) continue;
    // A quote ends the value too, as for a URL inside JSON text. npos is the largest size_t, so
    // min picks whichever end exists.
    const size_t end = std::min(text.find('&', at), text.find('"', at));
    text.replace(at, (end == std::string::npos ? text.size() : end) - at, kRedacted);
  }
  // Matches only JSON without a space after the colon, which is how ToJsonText writes it; a null
  // member has no opening quote, does not match and stays null.
  for (size_t at = from; (at = text.find(name.member, at)) != std::string::npos;) {
    at += name.member.size();
    size_t end = at;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    // An escape steps over two characters, so an escaped quote does not end the value; a trailing
    // backslash can carry end past the text, hence the min.
    text.replace(at, std::min(end, text.size()) - at, kRedacted);
  }
}

void redactFrom(std::string& text, size_t from) {
  for (const DeviceIdName& name : kDeviceIdNames) redact(text, from, name);
}

}  // namespace

RequestManager::RequestManager() {
  _logLine.reserve(kLogLineRoom);
  _requests.reserve(kRequestRoom);
}
RequestManager::~RequestManager() = default;

std::string RequestManager::RedactDeviceIds(const std::string& text) {
  std::string out = text;
  redactFrom(out, 0);
  return out;
}

RequestManager::Roots RequestManager::RootsFor(const std::string& prodRoot, const std::string& override) {
  Roots r;
  r.prod = prodRoot;
  r.override = override;
  r.devMode = IsDevelopmentBuild();
  return r;
}

std::string RequestManager::GetUrlEmptyStatic(const std::string& path, bool prod, const Roots& roots) {
  std::string url;
  AppendUrlEmpty(url, path, prod, roots);
  return url;
}

void RequestManager::AppendUrlEmpty(std::string& out, std::string_view path, bool prod, const Roots& roots) {
  // A given override wins in all builds. The development root needs both a development build and a
  // caller that did not ask for production.
  const std::string& root = !roots.override.empty() ? roots.override : (roots.devMode && !prod) ? roots.dev : roots.prod;
  char digits[16];
  // The version number follows the root directly, so a root has to end where the number belongs:
  // one ending in "/v" with version 2 and path "x" would give "/v2/x".
  out.append(root).append(digits, std::to_chars(digits, digits + sizeof digits, VERSION).ptr).append("/").append(path);
}

void RequestManager::awake() {
  BaseManager::awake();
  const BackendRoot* given = world().service<BackendRoot>();
  _roots = RootsFor(pgConfig().BackendUrlProd, given ? given->root : std::string());
  // This only reports the problem once at start-up; the refusal itself is made per request by
  // refusedRoot, which applies the same exemptions.
  if (_roots.override.empty() && !_roots.devMode && _roots.prod.rfind("https://", 0) != 0) {
    // Identifiers and sessions are not sent in the clear to a production server.
    engine::Log::error("[Ludora - Request] the production root \"" + _roots.prod +
                       "\" is not an https:// address; requests to it are refused");
  }
  engine::HttpSystem::of(world());
}

void RequestManager::start() {
  // The advertising identifier is asked for once per launch; the answer arrives on a later frame.
  const std::string dir = DataFolderOf(world());
  _adIdQuery = std::make_unique<engine::sdk::AdvertisingIdQuery>(
      SdkSettingsPath(world()), dir.empty() ? std::string() : dir + "/advertising-id",
      [this](const std::string& id, bool, const std::string&) {
        // An empty answer leaves the stored identifier as it was.
        if (id.empty()) return;
        if (PGManager* hub = pgManager(); hub && hub->dataManager()) hub->dataManager()->SetAdvertisingId(id);
      });
}

std::string RequestManager::GetGameKey() const { return pgConfig().gamePgId; }
std::string RequestManager::GetGameVersion() const { return std::string(engine::AppIdentity::kVersion); }

std::string RequestManager::GetGameAbTesting() const {
  PGManager* hub = pgManager();
  return hub && hub->abTestingManager() ? hub->abTestingManager()->GetPlayerSample() : std::string();
}

std::string RequestManager::GetDeviceKey() const { return pgConfig().deviceKey(); }

std::string RequestManager::GetAdvertisingId() const {
  PGManager* hub = pgManager();
  return hub && hub->dataManager() ? hub->dataManager()->GetAdvertisingId() : std::string();
}

std::string RequestManager::GetUrl(const std::string& path, const std::string& gets) const {
  std::string url;
  AppendUrl(url, path, gets);
  return url;
}

void RequestManager::AppendUrl(std::string& out, std::string_view path, std::string_view gets) const {
  // The parts are read where they are kept, so that a URL built into a kept text costs nothing.
  AppendUrlEmpty(out, path, false, _roots);
  // Each parameter brings its own "&", so the query begins "?&". gets has to start with "&" as
  // well, and it is appended as it stands, so its values must already be percent-encoded.
  out += "?";
  out += "&game_key=";
  engine::appendPercentEncoded(out, pgConfig().gamePgId);
  out += "&game_version=";
  engine::appendPercentEncoded(out, engine::AppIdentity::kVersion);
  out += "&game_ab_testing=";
  engine::appendPercentEncoded(out, GetGameAbTesting());
  out += "&device_platform=";
  char digits[16];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, GetDevicePlatform()).ptr);
  out += "&device_key=";
  engine::appendPercentEncoded(out, pgConfig().deviceKey());
  out += "&device_advertising_id=";
  PGManager* hub = pgManager();
  // Without a data store the parameter stays in the URL with an empty value.
  if (hub && hub->dataManager()) engine::appendPercentEncoded(out, hub->dataManager()->AdvertisingIdView());
  out += gets;
}

bool RequestManager::Logging() const { return pgConfig().HasLog(PGLogCategories::LDRequests); }

void RequestManager::WriteLogLine(size_t from) const {
  // Redacts the shared line buffer in place; text before from is not scanned and is logged as it
  // is.
  redactFrom(_logLine, from);
  engine::Log::info(_logLine);
}

void RequestManager::Track(std::shared_ptr<const engine::HttpTransfer> transfer, OnComplete action) {
  // A request without a callback is not tracked, so update neither reports nor logs its failure.
  if (action) _requests.emplace_back(std::move(transfer), std::move(action));
}

namespace {
bool refusedRoot(const RequestManager::Roots& roots, const std::string& uri) {
  // rfind with position 0 tests the prefix only. The test is on the full address, so it also
  // covers one the caller did not build from the roots; an override or a development build lifts
  // it.
  return roots.override.empty() && !roots.devMode && uri.rfind("https://", 0) != 0;
}
}  // namespace

void RequestManager::Start(engine::HttpMethod method, const std::string& uri, const std::string* body, OnComplete action) {
  engine::HttpClient* http = world().service<engine::HttpClient>();
  if (!http) {
    if (!_warnedNoClient) {
      _warnedNoClient = true;
      engine::Log::warning("[Ludora - Request] no HTTP client in this run; every request fails");
    }
    // The null transfer is stored as an already failed request, so the callback gets its nullptr
    // from update and not from inside this call.
    return Track(nullptr, std::move(action));
  }
  engine::HttpRequest r;
  r.method = method;
  // A refused address is not copied, so the client gets a request with an empty URL and the
  // callback is still tracked like any other.
  if (!refusedRoot(_roots, uri)) r.url = uri;
  if (body) {
    r.body = *body;
    r.contentType = kJson;
  }
  Track(http->start(std::move(r)), std::move(action));
}

void RequestManager::SendGet(const std::string& uri, OnComplete action) {
  Start(engine::HttpMethod::Get, uri, nullptr, std::move(action));
  DebugLog("[GET] ", uri);
}

void RequestManager::SendPost(const std::string& uri, const std::string& data, OnComplete action) {
  Start(engine::HttpMethod::Post, uri, &data, std::move(action));
  DebugLog("[POST] ", uri, " = ", data);
}

void RequestManager::SendPostDurable(const std::string& uri, const std::string& data) {
  engine::PostOutbox* outbox = world().service<engine::PostOutbox>();
  // The refusal is checked here because the outbox path bypasses Start; falling back to SendPost
  // applies the same rule there, without a callback.
  if (!outbox || refusedRoot(_roots, uri)) return SendPost(uri, data);
  outbox->enqueue(uri, data, kJson);
  DebugLog("[POST] ", uri, " = ", data);
}

void RequestManager::update() {
  if (_adIdQuery && !_adIdQuery->answered()) _adIdQuery->poll();
  // Finds the first finished request, so a slow one does not hold up those behind it. With the
  // first pending and the second and third done, this update delivers the second and the next one
  // the third, if the first is still pending.
  for (auto it = _requests.begin(); it != _requests.end(); ++it) {
    const std::shared_ptr<const engine::HttpTransfer>& t = it->first;
    if (t && !t->isDone()) continue;
    // The entry leaves the list before its callback runs, which may send new requests.
    auto [transfer, action] = std::move(*it);
    _requests.erase(it);
    if (!transfer || transfer->failed()) {
      action(nullptr);
      DebugLog("[", engine::HttpTransfer::kTypeName, "][ERROR] ", transfer ? std::string_view(transfer->url()) : "", " ",
               transfer ? std::string_view(transfer->error()) : "no HTTP client");
    } else {
      // The local transfer keeps the body alive during the callback; a callback that needs the
      // text later has to copy it.
      action(&transfer->body());
    }
    // At most one answer is delivered per update. Leaving here is also required, since the erase
    // and any request sent by the callback invalidate the iterator.
    return;
  }
}
