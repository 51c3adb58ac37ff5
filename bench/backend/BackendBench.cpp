// Session posts the development backend takes per second, each acknowledged only once stored.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "backend/BackendServer.h"

namespace {

// Builds one session body whose key is derived from n alone, in the shape of a UUID: n = 10 gives
// 0000000a-0000-4000-8000-000000000010. Different n therefore give different keys, while the rest
// of the body stays the same.
std::string record(int n) {
  char key[40];
  std::snprintf(key, sizeof key, "%08x-0000-4000-8000-%012d", static_cast<unsigned>(n), n);
  return std::string(R"({"device_key":"d","device_platform":2,"device_advertising_id":"","device_model":"m",
    "device_os_version":"o","device_memory_size":1,"device_processor_count":1,"device_processor_frequency":1,
    "device_processor_type":"c","game_key":"snipdrop","game_version":"0.1.0","game_ab_testing":"",
    "sdk_version":"1.32.2","session":{"key":")") + key + R"(","is_first":false,"nb_start":0,"nb_win":2,"nb_lose":1,
    "playtime":60000,"time_load":1,"time_no_ads":59,"time_ads":0,"fps":60,"fps_no_ads":60,"fps_ads":0,
    "app_tracking_status":"","push_notif_status":"","tenjin":{"is_init":true,"advertising_id":null,"ad_network":"organic",
    "campaign_id":null,"campaign_name":null,"site_id":null,"referrer":null,"deferred_deeplink_url":null,
    "clicked_tenjin_link":false,"is_first_session":true},"bundleID":"com.ludora.snipdrop","mmp":"ADJUST",
    "mediation":"APPLOVIN","installerName":"local","events":{},"games":[{"level":1,"score":0.0,"status":"WIN",
    "playtime":20000},{"level":2,"score":0.0,"status":"WIN","playtime":20000},{"level":3,"score":0.0,"status":"LOSE",
    "playtime":20000}],"inApps":[],"ads_interstitial":[],"ads_rewarded":[],"ads_banner":[]}})";
}

// 8 clients, each posting its share of the sessions on a kept-alive connection.
void BM_SessionPosts(benchmark::State& state) {
  const std::string dir = std::filesystem::temp_directory_path() / "snipdrop-backend-bench";
  // The benchmark library may call this function several times with growing iteration counts.
  // Clearing the directory first gives each call an empty database, which the count of lost
  // sessions relies on.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  backend::BackendStore store;
  store.open(dir + "/backend.db");
  backend::BackendServer server(store, backend::BackendConfig::defaults());
  // Port 0 leaves the choice of a free port to the system. The clients connect to the port
  // returned.
  const int port = server.startInBackground("127.0.0.1", 0);
  std::atomic<int> next{0}, failed{0};
  const int perRound = static_cast<int>(state.range(0));
  int64_t posted = 0;
  for (auto _ : state) {
    std::vector<std::thread> clients;
    // The threads capture base by reference. It stays alive for them because they are joined
    // before the round ends.
    const int base = next.load();
    for (int c = 0; c < 8; ++c) {
      clients.emplace_back([&] {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        // Clients draw numbers from one shared counter, so the posts are split by speed and not in
        // equal parts. With base 0 and 1000 posts, the numbers 0 to 999 are sent.
        for (int n; (n = next.fetch_add(1)) < base + perRound;) {
          auto r = client.Post("/v6/analytics/session", record(n), "application/json");
          if (!r || r->status != 200) ++failed;
        }
      });
    }
    for (auto& t : clients) t.join();
    // Each of the eight clients draws one number past the limit before it stops, leaving the
    // counter at 1008 after a first round of 1000. Setting it back to 1000 keeps the numbers free
    // of gaps and repeats.
    next = base + perRound;
    posted += perRound;
  }
  server.stop();
  state.counters["posts/s"] = benchmark::Counter(static_cast<double>(posted), benchmark::Counter::kIsRate);
  state.counters["failed"] = failed.load();
  // Posts attempted minus sessions the store holds. A post that failed and was not stored counts
  // here as well as in "failed".
  state.counters["lost"] = static_cast<double>(posted - store.sessionCount());
  std::filesystem::remove_all(dir);
}
// The calling thread mostly waits in join(), so wall-clock time is used for the timing and for
// posts/s.
BENCHMARK(BM_SessionPosts)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
