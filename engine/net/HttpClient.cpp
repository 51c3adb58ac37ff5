/*
 * Runs HTTP requests side by side over one curl multi handle. start() returns a transfer at once,
 * while its request launches or waits in a queue until curl is loaded, the client is not held and
 * a place is free. poll() has to be called repeatedly: it drives curl, finishes completed
 * transfers and then fills free places from the queue. A transfer's done_ flag is set during
 * poll(), or by the destructor for whatever is still open.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Aside.h"
#include "engine/core/Log.h"
#include "engine/net/CurlApi.h"

namespace engine {

// One request with what curl needs while it runs. The easy handle keeps pointers to this object,
// its errorText and its request body, so it must stay at one address until curl lets go of it.
struct HttpClient::Active {
  const CurlApi* curl = nullptr;  ///< set with `easy`
  std::shared_ptr<HttpTransfer> transfer;
  HttpRequest request;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  size_t cap = 0;
  bool overCap = false;
  char errorText[CURL_ERROR_SIZE] = {};

  ~Active() {
    if (easy) curl->curl_easy_cleanup(easy);
    if (headers) curl->curl_slist_free_all(headers);
  }
};

size_t HttpClient::onBody(char* data, size_t size, size_t count, void* user) {
  auto* active = static_cast<HttpClient::Active*>(user);
  const size_t n = size * count;
  std::string& body = active->transfer->body_;
  // Checking before the append keeps the body within cap: with a cap of 100 and 90 bytes held, a
  // chunk of 20 is refused whole. overCap lets finish() name the cause.
  if (body.size() + n > active->cap) {
    active->overCap = true;
    return 0;  // curl ends the transfer with a write error
  }
  body.append(data, n);
  return n;
}

HttpClient::HttpClient(HttpSettings settings, CurlLoader loadCurl)
    : settings_(std::move(settings)), loadCurl_(loadCurl ? std::move(loadCurl) : CurlLoader(&CurlApi::get)) {}

bool HttpClient::ready() {
  if (multi_) return true;
  if (curlFailed_) return false;
  // libcurl and the libraries it links take a frame or more to load and bind: a helper does it,
  // and requests wait queued meanwhile.
  if (!loading_.valid()) loading_ = runAside(true, loadCurl_);
  // A wait of zero only asks whether the helper is done. The result is taken once, because
  // afterwards either multi_ or curlFailed_ ends this function early.
  if (loading_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return false;
  curl_ = loading_.get();
  if (curl_) multi_ = curl_->curl_multi_init();
  if (curl_ && !multi_) Log::error("[HTTP] no curl multi handle; every request will fail");
  curlFailed_ = multi_ == nullptr;
  return multi_ != nullptr;
}

// False once loading has failed, so requests go on to launch() and fail there with a message
// instead of staying queued.
bool HttpClient::waitingForCurl() { return !ready() && !curlFailed_; }

HttpClient::~HttpClient() {
  auto close = [](Active& a) {
    a.transfer->transportFailed_ = true;
    a.transfer->error_ = "the HTTP client was closed";
    a.transfer->body_.clear();
    a.transfer->done_ = true;
  };
  for (auto& a : active_) {
    // Easy handles must leave the multi handle before active_.clear() cleans them up; the multi
    // handle itself goes last.
    curl_->curl_multi_remove_handle(static_cast<CURLM*>(multi_), a->easy);
    close(*a);
  }
  for (auto& a : queued_) close(*a);
  for (auto& t : failedEarly_) t->done_ = true;
  active_.clear();
  queued_.clear();
  if (multi_) curl_->curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<const HttpTransfer> HttpClient::start(HttpRequest request) {
  auto active = std::make_unique<Active>();
  active->transfer = std::make_shared<HttpTransfer>();
  active->transfer->url_ = request.url;
  active->request = std::move(request);
  std::shared_ptr<const HttpTransfer> result = active->transfer;
  // The max treats a limit of 0 as 1, since otherwise no request could ever launch.
  if (held_ || waitingForCurl() || active_.size() >= std::max<size_t>(1, settings_.maxConcurrent)) {
    queued_.push_back(std::move(active));
  } else {
    launch(std::move(active));
  }
  return result;
}

void HttpClient::launch(std::unique_ptr<Active> a) {
  HttpTransfer& t = *a->transfer;
  // done_ is left unset here: failedEarly_ keeps the transfer until the next poll(), so start()
  // does not hand back one that is already finished.
  auto failNow = [&](const std::string& why) {
    t.transportFailed_ = true;
    t.error_ = why;
    failedEarly_.push_back(a->transfer);
  };
  if (!ready()) return failNow("no HTTP client (libcurl is missing)");
  const CurlApi& c = *curl_;
  a->curl = curl_;
  a->easy = c.curl_easy_init();
  if (!a->easy) return failNow("curl_easy_init failed");
  CURL* e = a->easy;
  const HttpRequest& r = a->request;
  a->cap = r.maxBodyBytes ? r.maxBodyBytes : settings_.maxBodyBytes;
  c.curl_easy_setopt(e, CURLOPT_PRIVATE, a.get());
  c.curl_easy_setopt(e, CURLOPT_ERRORBUFFER, a->errorText);
  c.curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  c.curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
  c.curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed: a 302 reaches the caller as its status, with no error set.
  c.curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  c.curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  c.curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caFile.empty()) c.curl_easy_setopt(e, CURLOPT_CAINFO, settings_.caFile.c_str());
  c.curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
  c.curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, settings_.requestTimeoutMs);
  c.curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, settings_.lowSpeedBytesPerSecond);
  c.curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, settings_.lowSpeedSeconds);
  // This ends a transfer whose announced size is over the cap; onBody() covers bodies that come
  // without a size.
  c.curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(a->cap));
  c.curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
  c.curl_easy_setopt(e, CURLOPT_WRITEDATA, a.get());
  c.curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  if (r.method == HttpMethod::Post) {
    c.curl_easy_setopt(e, CURLOPT_POST, 1L);
    // curl does not copy this data, so the body has to stay in a->request until the transfer ends.
    c.curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    c.curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    // No "Expect: 100-continue" round trip before larger bodies.
    a->headers = c.curl_slist_append(a->headers, "Expect:");
  }
  if (!r.contentType.empty()) {
    a->headers = c.curl_slist_append(a->headers, ("Content-Type: " + r.contentType).c_str());
  }
  if (a->headers) c.curl_easy_setopt(e, CURLOPT_HTTPHEADER, a->headers);
  if (c.curl_easy_setopt(e, CURLOPT_URL, r.url.c_str()) != CURLE_OK) return failNow("the URL was refused");
  if (c.curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) return failNow("curl_multi_add_handle failed");
  active_.push_back(std::move(a));
}

void HttpClient::finish(Active& a, int code) {
  HttpTransfer& t = *a.transfer;
  long status = 0;
  curl_->curl_easy_getinfo(a.easy, CURLINFO_RESPONSE_CODE, &status);
  t.status_ = status;
  if (code != CURLE_OK) {
    t.transportFailed_ = true;
    t.body_.clear();
    if (a.overCap || code == CURLE_FILESIZE_EXCEEDED) {
      t.error_ = "response body larger than " + std::to_string(a.cap) + " bytes";
    } else {
      t.error_ = a.errorText[0] ? a.errorText : curl_->curl_easy_strerror(static_cast<CURLcode>(code));
    }
  } else if (status >= 400) {
    // The exchange itself worked, so transportFailed_ is not set and the body is kept: a 404 still
    // carries its error page.
    t.error_ = "HTTP status " + std::to_string(status);
  }
  t.done_ = true;
}

void HttpClient::collect() {
  int left = 0;
  while (CURLMsg* msg = curl_->curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Active* a = nullptr;
    curl_->curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &a);
    // Read before the handle is removed, because removal invalidates msg.
    const int code = msg->data.result;
    curl_->curl_multi_remove_handle(static_cast<CURLM*>(multi_), msg->easy_handle);
    if (!a) continue;
    finish(*a, code);
    const auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& p) { return p.get() == a; });
    // Erasing destroys the Active and cleans up its easy handle, so a must not be used after this.
    if (it != active_.end()) active_.erase(it);
  }
}

void HttpClient::startQueued() {
  if (queued_.empty() || waitingForCurl()) return;
  // A failed launch takes no place in active_, so when curl is missing the whole queue fails in
  // one pass.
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
    curl_->curl_multi_perform(static_cast<CURLM*>(multi_), &running);
    collect();
  }
  if (!held_) startQueued();
  // Launches from the queue may have failed just now; they are reported in this same poll.
  if (!failedEarly_.empty()) {
    for (auto& t : failedEarly_) t->done_ = true;
    failedEarly_.clear();
  }
}

void HttpClient::setHeld(bool held) { held_ = held; }

void HttpClient::wait(int timeoutMs) {
  if (inFlight() == 0 && failedEarly_.empty()) return;
  // Sleeps until curl has activity or, with nothing active, until the loading helper is done, for
  // timeoutMs at most. When only held requests remain, neither wait applies and it polls at once.
  if (multi_ && !active_.empty()) {
    curl_->curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, timeoutMs, nullptr);
  } else if (!held_ && loading_.valid()) {
    loading_.wait_for(std::chrono::milliseconds(timeoutMs));
  }
  poll();
}

}  // namespace engine
