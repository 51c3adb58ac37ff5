#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

struct HttpClient::Active {
  std::shared_ptr<HttpTransfer> transfer;
  HttpRequest request;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  size_t cap = 0;
  bool overCap = false;
  char errorText[CURL_ERROR_SIZE] = {};

  ~Active() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

namespace {

bool curlReady() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ok) Log::error("[HTTP] curl_global_init failed; every request will fail");
  });
  return ok;
}

}  // namespace

size_t HttpClient::onBody(char* data, size_t size, size_t count, void* user) {
  auto* active = static_cast<HttpClient::Active*>(user);
  const size_t n = size * count;
  std::string& body = active->transfer->body_;
  if (body.size() + n > active->cap) {
    active->overCap = true;
    return 0;  // curl ends the transfer with a write error
  }
  body.append(data, n);
  return n;
}

HttpClient::HttpClient(HttpSettings settings) : settings_(std::move(settings)) {
  if (curlReady()) multi_ = curl_multi_init();
  if (!multi_) Log::error("[HTTP] no curl multi handle; every request will fail");
}

HttpClient::~HttpClient() {
  auto close = [](Active& a) {
    a.transfer->transportFailed_ = true;
    a.transfer->error_ = "the HTTP client was closed";
    a.transfer->body_.clear();
    a.transfer->done_ = true;
  };
  for (auto& a : active_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), a->easy);
    close(*a);
  }
  for (auto& a : queued_) close(*a);
  for (auto& t : failedEarly_) t->done_ = true;
  active_.clear();
  queued_.clear();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<const HttpTransfer> HttpClient::start(HttpRequest request) {
  auto active = std::make_unique<Active>();
  active->transfer = std::make_shared<HttpTransfer>();
  active->transfer->url_ = request.url;
  active->request = std::move(request);
  std::shared_ptr<const HttpTransfer> result = active->transfer;
  if (active_.size() >= std::max<size_t>(1, settings_.maxConcurrent)) {
    queued_.push_back(std::move(active));
  } else {
    launch(std::move(active));
  }
  return result;
}

void HttpClient::launch(std::unique_ptr<Active> a) {
  HttpTransfer& t = *a->transfer;
  auto failNow = [&](const std::string& why) {
    t.transportFailed_ = true;
    t.error_ = why;
    failedEarly_.push_back(a->transfer);
  };
  if (!multi_) return failNow("no HTTP client");
  a->easy = curl_easy_init();
  if (!a->easy) return failNow("curl_easy_init failed");
  CURL* e = a->easy;
  const HttpRequest& r = a->request;
  a->cap = r.maxBodyBytes ? r.maxBodyBytes : settings_.maxBodyBytes;
  curl_easy_setopt(e, CURLOPT_PRIVATE, a.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, a->errorText);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings_.caFile.c_str());
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, settings_.requestTimeoutMs);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, settings_.lowSpeedBytesPerSecond);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, settings_.lowSpeedSeconds);
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(a->cap));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, a.get());
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  if (r.method == HttpMethod::Post) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    // No "Expect: 100-continue" round trip before larger bodies.
    a->headers = curl_slist_append(a->headers, "Expect:");
  }
  if (!r.contentType.empty()) {
    a->headers = curl_slist_append(a->headers, ("Content-Type: " + r.contentType).c_str());
  }
  if (a->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, a->headers);
  if (curl_easy_setopt(e, CURLOPT_URL, r.url.c_str()) != CURLE_OK) return failNow("the URL was refused");
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) return failNow("curl_multi_add_handle failed");
  active_.push_back(std::move(a));
}

void HttpClient::finish(Active& a, int code) {
  HttpTransfer& t = *a.transfer;
  long status = 0;
  curl_easy_getinfo(a.easy, CURLINFO_RESPONSE_CODE, &status);
  t.status_ = status;
  if (code != CURLE_OK) {
    t.transportFailed_ = true;
    t.body_.clear();
    if (a.overCap || code == CURLE_FILESIZE_EXCEEDED) {
      t.error_ = "response body larger than " + std::to_string(a.cap) + " bytes";
    } else {
      t.error_ = a.errorText[0] ? a.errorText : curl_easy_strerror(static_cast<CURLcode>(code));
    }
  } else if (status >= 400) {
    t.error_ = "HTTP status " + std::to_string(status);
  }
  t.done_ = true;
}

void HttpClient::collect() {
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Active* a = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &a);
    const int code = msg->data.result;
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), msg->easy_handle);
    if (!a) continue;
    finish(*a, code);
    const auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& p) { return p.get() == a; });
    if (it != active_.end()) active_.erase(it);
  }
}

void HttpClient::startQueued() {
  while (!queued_.empty() && active_.size() < std::max<size_t>(1, settings_.maxConcurrent)) {
    std::unique_ptr<Active> next = std::move(queued_.front());
    queued_.erase(queued_.begin());
    launch(std::move(next));
  }
}

void HttpClient::poll() {
  if (!failedEarly_.empty()) {
    for (auto& t : failedEarly_) t->done_ = true;
    failedEarly_.clear();
  }
  if (active_.empty() && queued_.empty()) return;
  if (multi_ && !active_.empty()) {
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi_), &running);
    collect();
  }
  startQueued();
  if (!failedEarly_.empty()) {
    for (auto& t : failedEarly_) t->done_ = true;
    failedEarly_.clear();
  }
}

void HttpClient::wait(int timeoutMs) {
  if (inFlight() == 0 && failedEarly_.empty()) return;
  if (multi_ && !active_.empty()) curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, timeoutMs, nullptr);
  poll();
}

}  // namespace engine
