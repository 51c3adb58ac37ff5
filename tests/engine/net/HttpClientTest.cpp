/*
 * Runs HttpClient against a real server on the loopback address, covering results, failures,
 * limits, holding, closing and the loading of libcurl. A request goes in through start, which
 * returns a shared transfer; the transfer advances only while the test calls poll or wait, and is
 * read once isDone holds. Some handlers stall on purpose so that a test can look at the client
 * while an answer is outstanding. The last tests cover idle polling and percent-encoding.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "engine/net/CurlApi.h"
#include "engine/net/HttpClient.h"
#include "engine/net/UrlEncoding.h"
#include "tests/engine/net/LoopbackServer.h"
#include "tests/support/AllocationCounter.h"

namespace engine {
namespace {

using test::LoopbackServer;
using test::waitUntil;

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server().Get("/ok", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("hello " + req.get_param_value("q"), "text/plain");
    });
    server.server().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    // The status comes from the path, so a test picks the answer through its URL: /status/404
    // answers 404.
    server.server().Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1].str());
      res.set_content("status body", "text/plain");
    });
    server.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(64 * 1024, 'x'), "text/plain");
    });
    server.server().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      server.stall();
      res.set_content("late", "text/plain");
    });
    server.start();
  }

  // Steps the client until the transfer is done. If that takes longer than waitUntil allows, the
  // test is marked failed but the transfer is still returned, perhaps unfinished.
  std::shared_ptr<const HttpTransfer> run(HttpRequest r) {
    auto t = http.start(std::move(r));
    EXPECT_TRUE(waitUntil(http, [&] { return t->isDone(); }));
    return t;
  }
  static HttpRequest get(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return r;
  }

  // The server is declared before the client and so is destroyed after it: transfers end first,
  // then the server stops and joins its thread.
  LoopbackServer server;
  HttpClient http;
};

TEST_F(HttpClientTest, GetDeliversTheBodyAndPostSendsItsBodyRawWithItsType) {
  // Without the encoding the & would start a new parameter and the server would see q as "a b".
  auto t = run(get(server.url("/ok?q=") + percentEncode("a b&c")));
  EXPECT_FALSE(t->failed());
  EXPECT_EQ(t->status(), 200);
  EXPECT_EQ(t->body(), "hello a b&c");

  HttpRequest post;
  post.method = HttpMethod::Post;
  post.url = server.url("/echo");
  post.body = std::string(5000, 'y') + "{\"k\":1}";  // past the size where curl would ask 100-continue
  post.contentType = "application/json";
  auto p = run(post);
  EXPECT_EQ(p->body(), "application/json|" + post.body);
}

TEST_F(HttpClientTest, FailuresOfEveryKindEndFailedWithTheirReason) {
  struct Case {
    const char* what;
    std::string url;
    long status;
    const char* errorPart;
  };
  // A status of 0 stands for no HTTP answer at all. "onnect" leaves out the first letter so that
  // either case matches, and an empty part matches any error text, which leaves the wording of the
  // last two open.
  const Case cases[] = {
      {"not found", server.url("/status/404"), 404, "404"},
      {"server error", server.url("/status/500"), 500, "500"},
      {"refused", "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/x", 0, "onnect"},
      {"not http", "file:///etc/passwd", 0, ""},
      {"empty url", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = run(get(c.url));
    EXPECT_TRUE(t->failed());
    EXPECT_EQ(t->status(), c.status);
    EXPECT_NE(t->error().find(c.errorPart), std::string::npos) << t->error();
    if (c.status == 0) {
      EXPECT_TRUE(t->body().empty());
    }
  }
  // A 3xx or 2xx other than 200 is not a failure.
  EXPECT_FALSE(run(get(server.url("/status/204")))->failed());
}

TEST_F(HttpClientTest, ABodyOverTheCapFails) {
  HttpSettings s;
  // The answer is 64 KiB, far over this cap. It counts as a transport failure although the server
  // replied normally, and no part of the body is handed out.
  s.maxBodyBytes = 1000;
  http.setSettings(s);
  auto t = run(get(server.url("/big")));
  EXPECT_TRUE(t->failed());
  EXPECT_TRUE(t->transportFailed());
  EXPECT_NE(t->error().find("larger than 1000"), std::string::npos) << t->error();
  EXPECT_TRUE(t->body().empty());
}

TEST_F(HttpClientTest, AStalledPeerEndsAtTheRequestTimeoutWithoutBlockingPoll) {
  HttpSettings s;
  s.requestTimeoutMs = 150;
  http.setSettings(s);
  auto t = http.start(get(server.url("/stall")));
  // Polling while the peer holds the answer returns at once.
  const auto before = std::chrono::steady_clock::now();
  for (int i = 0; i < 100; ++i) http.poll();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
  // The polls took under 100 ms, which is inside the 150 ms timeout, so the transfer must still be
  // open. The handler stays stalled through the wait below, so it is the timeout that ends it.
  EXPECT_FALSE(t->isDone());
  ASSERT_TRUE(waitUntil(http, [&] { return t->isDone(); }, 3000));
  EXPECT_TRUE(t->failed());
  EXPECT_NE(t->error().find("imed out"), std::string::npos) << t->error();
  server.release();
}

TEST_F(HttpClientTest, RequestsBeyondTheConcurrencyLimitWaitTheirTurn) {
  HttpSettings s;
  s.maxConcurrent = 2;
  http.setSettings(s);
  std::vector<std::shared_ptr<const HttpTransfer>> all;
  for (int i = 0; i < 5; ++i) all.push_back(http.start(get(server.url("/ok?q=") + std::to_string(i))));
  // inFlight counts requests still queued as well as those being sent, so it is 5 although two may
  // run at once.
  EXPECT_EQ(http.inFlight(), 5u);
  ASSERT_TRUE(waitUntil(http, [&] { return http.inFlight() == 0; }));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(all[i]->body(), "hello " + std::to_string(i));
}

TEST_F(HttpClientTest, AHeldClientSendsNothingUntilReleasedThenEverythingInOrder) {
  // Atomic because the handler runs on a server thread while the test reads the count.
  std::atomic<int> arrived{0};
  server.server().Get("/count", [&](const httplib::Request& req, httplib::Response& res) {
    ++arrived;
    res.set_content(req.get_param_value("q"), "text/plain");
  });
  http.setHeld(true);
  std::vector<std::shared_ptr<const HttpTransfer>> all;
  for (int i = 0; i < 3; ++i) all.push_back(http.start(get(server.url("/count?q=") + std::to_string(i))));
  // Waiting keeps the client stepping and gives the server time to count a request that slipped
  // out while held.
  for (int i = 0; i < 20; ++i) http.wait(5);
  EXPECT_EQ(http.inFlight(), 3u);
  EXPECT_EQ(arrived.load(), 0);
  for (const auto& t : all) EXPECT_FALSE(t->isDone());

  http.setHeld(false);
  ASSERT_TRUE(waitUntil(http, [&] { return http.inFlight() == 0; }));
  EXPECT_EQ(arrived.load(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(all[i]->body(), std::to_string(i));

  // Closed while held: what waited ends failed, nothing is left pending.
  auto held = std::make_unique<HttpClient>();
  held->setHeld(true);
  auto t = held->start(get(server.url("/count?q=late")));
  // The transfer is shared, so it can still be read after its client is gone. The unchanged count
  // below shows that the request was dropped and not sent on closing.
  held.reset();
  EXPECT_TRUE(t->isDone());
  EXPECT_TRUE(t->failed());
  EXPECT_EQ(arrived.load(), 3);
}

TEST_F(HttpClientTest, ClosingTheClientEndsWhatIsInFlight) {
  auto client = std::make_unique<HttpClient>();
  auto t = client->start(get(server.url("/stall")));
  // One poll gives the request a chance to go out, so the client is closed with work under way and
  // not just a queue.
  client->poll();
  client.reset();
  EXPECT_TRUE(t->isDone());
  EXPECT_TRUE(t->failed());
  server.release();
}

// libcurl loads on a helper thread at the first request the client may send: until it has
// loaded, requests wait queued and polls return; then they go out in order. A client without curl
// fails them, each with its reason.
TEST_F(HttpClientTest, RequestsWaitForLibcurlToLoadWithoutPollWaitingForIt) {
  std::promise<void> release;
  // The loader is stored as a copyable function, which needs a shared_future; a plain future can
  // only be moved.
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> loads{0};
  // Stands in for the loader: holds until released (at most 10 s, should poll wait for it).
  HttpClient slow({}, [released, &loads] {
    ++loads;
    return released.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? CurlApi::get() : nullptr;
  });
  auto first = slow.start(get(server.url("/ok?q=1")));
  auto second = slow.start(get(server.url("/ok?q=2")));
  // If poll waited for the loader, the hold would run out after 10 s, the loader would return null
  // and the requests would fail, so the checks that neither is done would catch it.
  for (int i = 0; i < 5; ++i) slow.poll();
  EXPECT_FALSE(first->isDone());
  EXPECT_FALSE(second->isDone());
  EXPECT_EQ(slow.inFlight(), 2u);
  release.set_value();
  ASSERT_TRUE(waitUntil(slow, [&] { return slow.inFlight() == 0; }));
  EXPECT_EQ(first->body(), "hello 1");
  EXPECT_EQ(second->body(), "hello 2");
  auto later = slow.start(get(server.url("/ok?q=3")));
  ASSERT_TRUE(waitUntil(slow, [&] { return later->isDone(); }));
  EXPECT_EQ(later->body(), "hello 3");
  // A request made after loading reuses the result: the loader ran once for three requests.
  EXPECT_EQ(loads.load(), 1);

  HttpClient without({}, [] { return static_cast<const CurlApi*>(nullptr); });
  auto failing = without.start(get(server.url("/ok?q=4")));
  ASSERT_TRUE(waitUntil(without, [&] { return failing->isDone(); }));
  EXPECT_TRUE(failing->failed());
  EXPECT_EQ(failing->error(), "no HTTP client (libcurl is missing)");
  // Once loading has failed, the next request fails within a single poll, with no further wait.
  auto next = without.start(get(server.url("/ok?q=5")));
  without.poll();
  EXPECT_TRUE(next->isDone());
  EXPECT_TRUE(next->failed());
}

TEST(HttpClientIdle, PollingWithNothingInFlightAllocatesNothing) {
  HttpClient http;
  // The first poll is left out of the measurement so that one-time setup does not count.
  http.poll();
  const uint64_t before = allocationCount();
  for (int i = 0; i < 1000; ++i) http.poll();
  EXPECT_EQ(allocationCount(), before);
}

TEST(UrlEncoding, KeepsUnreservedBytesAndEncodesEverythingElse) {
  // Bytes are encoded one by one, so the two-byte UTF-8 character becomes two escapes. The last
  // case passes its length because a plain literal would end at the zero byte.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"1-hint text", "1-hint%20text"},
      {"a&b=c?d#e/f+g%", "a%26b%3Dc%3Fd%23e%2Ff%2Bg%25"},
      {"\xc3\xa9", "%C3%A9"},
      {std::string("\0x", 2), "%00x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percentEncode(in), out) << in;
}

}  // namespace
}  // namespace engine
