// Costs of the platform queries the game makes: reachability is asked every home-screen frame,
// the device description once per session, links only on a tap.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Sha256.h"
#include "engine/platform/UrlOpener.h"

namespace {

// One call per frame at 60 Hz with the real system probe behind the cache.
void BM_ReachabilityPerFrame(benchmark::State& state) {
  engine::Reachability reachability;
  double now = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(reachability.get(now));
    now += 1.0 / 60;
  }
  state.counters["probes"] = reachability.probeCount();
}
BENCHMARK(BM_ReachabilityPerFrame);

// A cache hit: every frame but one a second.
void BM_ReachabilityCacheHit(benchmark::State& state) {
  engine::Reachability reachability;
  reachability.get(0);
  for (auto _ : state) benchmark::DoNotOptimize(reachability.get(0.5));
}
BENCHMARK(BM_ReachabilityCacheHit);

// What the cache saves: one getifaddrs walk.
void BM_ReachabilityProbe(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::Reachability::probeSystem());
}
BENCHMARK(BM_ReachabilityProbe);

void BM_DeviceInfoFromSystem(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::DeviceInfo::fromFacts(engine::DeviceFacts::fromSystem(), "com.ludora.snipdrop"));
  }
}
BENCHMARK(BM_DeviceInfoFromSystem)->Unit(benchmark::kMicrosecond);

void BM_Sha256(benchmark::State& state) {
  const std::string data(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(engine::Sha256::hash(data));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha256)->Arg(64)->Arg(64 * 1024);

void BM_UrlCheck(benchmark::State& state) {
  const std::string url = "https://play.example.com/store/apps/details?id=com.ludora.snipdrop&hl=en";
  for (auto _ : state) benchmark::DoNotOptimize(engine::urlRefusal(url));
}
BENCHMARK(BM_UrlCheck);

}  // namespace

BENCHMARK_MAIN();
