// Costs of the helper library's heavier calls: score text and word similarity run per label
// update or per answer check, never in a tight loop, so these are sanity figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <numeric>
#include <vector>

#include "engine/core/Log.h"
#include "utils/ExtensionMethods.h"
#include "utils/JsonUtilityArray.h"
#include "utils/PgIntegerExtensions.h"

namespace {

void BM_ConvertFloat(benchmark::State& state) {
  float score = 1234567.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ExtensionMethods::ConvertFloat(score));
    score += 1.0f;
  }
}
BENCHMARK(BM_ConvertFloat);

void BM_ToDisplay(benchmark::State& state) {
  long long n = 1234567;
  for (auto _ : state) benchmark::DoNotOptimize(PgIntegerExtensions::ToDisplay(n++));
}
BENCHMARK(BM_ToDisplay);

// Includes the error-level log line each call writes (to a sink here; stderr is closed in main).
void BM_PourcentageWordSame(benchmark::State& state) {
  engine::Log::setSink([](engine::LogLevel, std::string_view) {});
  for (auto _ : state) {
    benchmark::DoNotOptimize(ExtensionMethods::PourcentageWordSame("The Hitchhiker's Guide", "hitchhikers guide to"));
  }
  engine::Log::setSink({});
}
BENCHMARK(BM_PourcentageWordSame);

void BM_Shuffle(benchmark::State& state) {
  std::vector<int> v(static_cast<std::size_t>(state.range(0)));
  std::iota(v.begin(), v.end(), 0);
  for (auto _ : state) {
    ExtensionMethods::Shuffle(v);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Shuffle)->Arg(100);

struct Entry {
  std::string name;
  int level = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Entry, name, level)

void BM_JsonArrayRoundTrip(benchmark::State& state) {
  std::vector<Entry> entries(100, Entry{"level", 7});
  for (auto _ : state) {
    const std::string text = JsonUtilityArray::ToJson(entries);
    benchmark::DoNotOptimize(JsonUtilityArray::FromJson<Entry>(text));
  }
}
BENCHMARK(BM_JsonArrayRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // PourcentageWordSame logs on every call; keep the console readable.
  std::freopen("/dev/null", "w", stderr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
