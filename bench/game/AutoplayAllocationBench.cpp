// Heap allocations per frame over a real headless autoplay of every level, with the stored
// plans: level loads apart, a steady frame should allocate nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/support/AutoplayAllocations.h"

namespace {

/// With --sites: where the steady allocations come from, printed after the run.
bool gSites = false;
/// With --store DIR: the game's own file store in DIR (as a player's run has) instead of one in memory.
const char* gStoreDir = nullptr;

// Plays the given number of levels on a fresh runtime and publishes the counts. Each pass
// overwrites the last result and the time, so the counters describe the final pass. The
// registration asks for exactly one.
void BM_AutoplayAllocations(benchmark::State& state) {
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  const int levels = static_cast<int>(state.range(0));
  snipdrop::test::AutoplayAllocations last;
  double seconds = 0.0;
  for (auto _ : state) {
    engine::MemoryPrefsStore memory;
    std::unique_ptr<engine::SqlitePrefsStore> file;
    if (gStoreDir) file = std::make_unique<engine::SqlitePrefsStore>(gStoreDir);
    // The two stores are different types, so one side is cast to the common base and the other
    // converts to match. The stores are declared before the runtime, which holds a pointer to the
    // chosen one, and so outlive it.
    engine::PrefsStore& prefs = file ? static_cast<engine::PrefsStore&>(*file) : memory;
    prefs.setInt("LEVEL1", 1);
    app::RuntimeConfig config;
    config.assetsDir = SNIPDROP_ASSETS_DIR;
    config.prefs = &prefs;
    app::Runtime runtime(config);
    runtime.loadScene("Scenes/Main");
    std::unique_ptr<AllocationSites> sites;
    if (gSites) sites = std::make_unique<AllocationSites>();
    // The clock starts once the scene is loaded, so us/frame leaves out starting the runtime but
    // includes the frames that load levels.
    const auto t0 = std::chrono::steady_clock::now();
    last = snipdrop::test::countAutoplayAllocations(runtime, levels, 60L * 60 * 60, {}, sites.get());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  // Without --sites no site collector is passed to the run.
  for (const auto& [chain, n] : last.steadySites) std::fprintf(stderr, "%5d  %s\n", n, chain.c_str());
  state.counters["levels"] = last.attempts;
  state.counters["frames"] = static_cast<double>(last.frames);
  state.counters["load_frames"] = static_cast<double>(last.loadFrames);
  // The test for zero avoids a division by zero when the run had no load frames.
  state.counters["allocs/load_frame"] = last.loadFrames ? static_cast<double>(last.loadAllocations) / last.loadFrames : 0;
  state.counters["allocs/steady_frame"] = last.steadyPerFrame();
  state.counters["sqlite_allocs/steady_frame"] =
      last.steadyFrames ? static_cast<double>(last.steadySqliteAllocations) / last.steadyFrames : 0;
  state.counters["steady_frames_allocating"] = static_cast<double>(last.steadyFramesWithAllocations);
  state.counters["us/frame"] = seconds * 1e6 / static_cast<double>(last.frames);
}
BENCHMARK(BM_AutoplayAllocations)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // Both counters are switched on before the first store or runtime is created, so their
  // allocations are seen from the start.
  countBulletAllocations();
  countSqliteAllocations();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sites") == 0) {
      gSites = true;
      // Closes the gap in argv, as the benchmark library would report a flag it does not know:
      // "bench --sites --store d" becomes "bench --store d".
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  }
  // The bound i + 1 < argc asks for a value after --store. A --store in last place is left in argv
  // and ends the program with 1 below.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--store") == 0) {
      // Only the pointer is kept. The text belongs to the process arguments, which last until
      // exit.
      gStoreDir = argv[i + 1];
      for (int j = i; j + 2 < argc; ++j) argv[j] = argv[j + 2];
      argc -= 2;
      break;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
