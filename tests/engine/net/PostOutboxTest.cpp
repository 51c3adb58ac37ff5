/*
 * Tests an outbox that keeps POST bodies in a database file until a server accepts them. enqueue
 * stores a post, pump starts the ones that are due and takes in results, and the shared HttpClient
 * moves the bytes. Time comes from the fixture's now, which tests set by hand, so retry waits pass
 * without sleeping. Opening the same path again plays the part of the next launch.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/PostOutbox.h"
#include "tests/engine/net/LoopbackServer.h"
#include "tests/engine/prefs/TempFolder.h"
#include "tests/support/AllocationCounter.h"

namespace engine {
namespace {

using test::LoopbackServer;
using test::waitUntil;

// A collector that answers with the status set by the test and remembers the bodies it took.
class OutboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server().Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      // Handlers run on server threads, so the list of bodies is locked here and in bodies().
      std::lock_guard<std::mutex> lock(mutex);
      res.status = status.load();
      // Dividing by 100 keeps the class of the status: 200 and 204 give 2, 503 gives 5. Refused
      // bodies are not recorded, so a retried post shows up once.
      if (res.status / 100 == 2) received.push_back(req.body);
      res.set_content("{}", "application/json");
    });
    server.start();
  }

  std::unique_ptr<PostOutbox> open(OutboxSettings s = {}) {
    // The clock reads now at each call, so changing the member moves the time of an outbox that is
    // already open.
    auto o = std::make_unique<PostOutbox>(http, [this] { return now; }, s, 7);
    EXPECT_TRUE(o->open(path));
    return o;
  }
  // Steps the outbox like frames would, until nothing is in flight.
  void settle(PostOutbox& o) {
    o.pump();
    // Pumping inside the condition takes in finished posts before the count is read. The clock
    // stands still meanwhile, so a failed post does not come due again and the loop can end.
    ASSERT_TRUE(waitUntil(http, [&] {
      o.pump();
      return o.inFlight() == 0;
    }));
  }
  std::vector<std::string> bodies() {
    std::lock_guard<std::mutex> lock(mutex);
    return received;
  }

  LoopbackServer server;
  HttpClient http;
  // The folder is declared before path, whose initialiser uses it.
  test::TempFolder folder;
  std::string path = folder.file("outbox.db");
  int64_t now = 1'700'000'000'000;
  std::atomic<int> status{200};
  std::mutex mutex;
  std::vector<std::string> received;
};

TEST_F(OutboxTest, APostIsDeletedOnlyAfterA2xxAndGoesOutUnchanged) {
  auto o = open();
  o->enqueue(server.url("/collect"), "{\"a\":1}", "application/json");
  EXPECT_EQ(o->size(), 1u);
  settle(*o);
  EXPECT_EQ(o->size(), 0u);
  EXPECT_EQ(bodies(), std::vector<std::string>{"{\"a\":1}"});
  o.reset();
  EXPECT_EQ(open()->size(), 0u);  // nothing left for the next launch
}

TEST_F(OutboxTest, FailuresAreRetriedWithGrowingJitteredWaitsUntilTheBackendAccepts) {
  OutboxSettings s;
  s.firstRetryMs = 1000;
  s.maxRetryMs = 8000;
  auto o = open(s);
  // A 400 is kept and retried just like a server error; none of these answers makes the outbox
  // give a post up.
  for (int failing : {500, 503, 429, 400}) {
    status = failing;
    o->enqueue(server.url("/collect"), "{\"s\":" + std::to_string(failing) + "}", "application/json");
    settle(*o);
  }
  ASSERT_EQ(o->size(), 4u);
  for (const PostOutbox::Info& e : o->entries()) {
    EXPECT_EQ(e.attempts, 1);
    // The jitter picks a wait between half and the whole of the nominal one, here 500 to 1000 ms.
    EXPECT_GE(e.nextTryMs, now + 500);
    EXPECT_LE(e.nextTryMs, now + 1000);
  }
  // Not due yet: nothing is sent.
  o->pump();
  EXPECT_EQ(o->inFlight(), 0u);
  // Each further failure doubles the wait, up to the cap.
  std::vector<int64_t> waits;
  for (int round = 0; round < 5; ++round) {
    // Ten seconds is more than the 8 s cap, so the posts are due again in each round. The nominal
    // waits go 2, 4, 8, 8 and 8 s; with jitter the first is at most 2000 ms, the second at least
    // 2000 and the last between 4000 and 8000.
    now += 10'000;
    settle(*o);
    waits.push_back(o->entries()[0].nextTryMs - now);
  }
  EXPECT_LE(waits[0], 2000);
  EXPECT_GE(waits[1], 2000);
  EXPECT_LE(waits.back(), 8000);
  EXPECT_GE(waits.back(), 4000);
  // One try before the loop and five in it.
  EXPECT_EQ(o->entries()[0].attempts, 6);

  status = 200;
  now += 10'000;
  settle(*o);
  EXPECT_EQ(o->size(), 0u);
  EXPECT_EQ(bodies().size(), 4u);
}

TEST_F(OutboxTest, WhatWasLeftAtQuitIsSentAtTheNextLaunchOnce) {
  {
    status = 500;
    auto o = open();
    o->enqueue(server.url("/collect"), "{\"first\":1}", "application/json");
    settle(*o);
    // A post still in flight when the app quits stays too.
    server.server().Post("/slow", [this](const httplib::Request&, httplib::Response& res) {
      server.stall();
      res.status = 200;
    });
    o->enqueue(server.url("/collect"), "{\"second\":2}", "application/json");
    o->drain(50);
    EXPECT_EQ(o->size(), 2u);
  }
  // The clock has not moved since the failures, so a wait carried over from the last run would
  // keep the first post back.
  status = 200;
  auto next = open();
  EXPECT_EQ(next->size(), 2u);
  settle(*next);  // due at once, whatever the backoff said
  EXPECT_EQ(next->size(), 0u);
  std::vector<std::string> got = bodies();  // both are sent at once, in either order
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"{\"first\":1}", "{\"second\":2}"}));
}

TEST_F(OutboxTest, DrainWaitsForAPostStartedAtQuit) {
  auto o = open();
  o->enqueue(server.url("/collect"), "{\"q\":1}", "application/json");
  // No pump comes before this, so drain itself has to start the post as well as wait for its
  // answer.
  o->drain(3000);
  EXPECT_EQ(o->size(), 0u);
  EXPECT_EQ(bodies().size(), 1u);
}

TEST_F(OutboxTest, TheOutboxStaysWithinItsCountAndAgeDroppingTheOldestWithALogLine) {
  OutboxSettings s;
  s.maxRows = 3;
  s.maxAgeMs = 60'000;
  status = 500;
  LogCapture log;
  auto o = open(s);
  // Each post fails and stays, so with room for three the fourth and fifth push out rows 0 and 1.
  for (int i = 0; i < 5; ++i) {
    o->enqueue(server.url("/collect"), std::to_string(i), "text/plain");
    settle(*o);
    now += 1000;
  }
  EXPECT_EQ(o->size(), 3u);
  EXPECT_TRUE(log.contains("outbox is full"));
  // Rows 2, 3 and 4 are kept, made at +2 s, +3 s and +4 s; at +62.5 s only row 2 is over a minute old.
  now = 1'700'000'000'000 + 62'500;
  status = 200;
  // Adding a post is what clears out old rows: row 2 is 60.5 s old and goes, row 3 is 59.5 s old
  // and stays, and with row 4 and the new one that makes three again.
  o->enqueue(server.url("/collect"), "5", "text/plain");
  EXPECT_TRUE(log.contains("older than"));
  EXPECT_EQ(o->size(), 3u);
  settle(*o);
  std::vector<std::string> got = bodies();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"3", "4", "5"}));
}

TEST_F(OutboxTest, ABrokenFileIsMovedAsideAndANewOutboxStarted) {
  {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // outbox opens the file.
    std::ofstream(path) << "this is not a database, just some text that is long enough to be read";
  }
  LogCapture log;
  PostOutbox o(http, [this] { return now; });
  EXPECT_TRUE(o.open(path));
  EXPECT_TRUE(o.persistent());
  EXPECT_TRUE(log.contains("moved to"));
  EXPECT_TRUE(std::ifstream(path + ".broken").good());
  o.enqueue(server.url("/collect"), "x", "text/plain");
  settle(o);
  EXPECT_EQ(bodies().size(), 1u);
}

TEST_F(OutboxTest, WithoutAUsableFolderPostsAreStillSentFromMemory) {
  LogCapture log;
  PostOutbox o(http, [this] { return now; });
  // The parent folders do not exist, so open reports false, yet the outbox stays usable.
  EXPECT_FALSE(o.open(folder.file("no/such/folder/outbox.db")));
  o.enqueue(server.url("/collect"), "mem", "text/plain");
  settle(o);
  EXPECT_EQ(bodies(), std::vector<std::string>{"mem"});
}

TEST_F(OutboxTest, PumpingWithNothingWaitingAllocatesNothing) {
  auto o = open();
  // The first pump runs before the count is taken, as its setup may allocate. The loop then does
  // what an idle frame does, polling the client and pumping the outbox.
  o->pump();
  const uint64_t before = allocationCount();
  for (int i = 0; i < 1000; ++i) {
    http.poll();
    o->pump();
  }
  EXPECT_EQ(allocationCount(), before);
}

}  // namespace
}  // namespace engine
