// Cost of stepping the HTTP client and the outbox once per frame.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <thread>

#include "engine/net/HttpClient.h"
#include "engine/net/PostOutbox.h"
#include "tests/support/AllocationCounter.h"

namespace {

// Nothing in flight: what every frame of a normal game pays.
void BM_PollIdle(benchmark::State& state) {
  engine::HttpClient http;
  engine::PostOutbox outbox(http, [] { return int64_t{0}; });
  outbox.open("");
  const uint64_t before = allocationCount();
  for (auto _ : state) {
    http.poll();
    outbox.pump();
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PollIdle);

// N transfers waiting on a peer that holds its answers: the frame's poll while requests are out.
void BM_PollInFlight(benchmark::State& state) {
  httplib::Server server;
  std::atomic<bool> release{false};
  server.Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    res.set_content("ok", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread t([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  {
    engine::HttpClient http;
    std::vector<std::shared_ptr<const engine::HttpTransfer>> out;
    for (int i = 0; i < state.range(0); ++i) {
      engine::HttpRequest r;
      r.url = "http://127.0.0.1:" + std::to_string(port) + "/hold";
      out.push_back(http.start(std::move(r)));
    }
    for (int i = 0; i < 20; ++i) http.wait(5);  // connected and waiting
    for (auto _ : state) http.poll();
    release = true;
  }
  server.stop();
  t.join();
}
BENCHMARK(BM_PollInFlight)->Arg(1)->Arg(4)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
