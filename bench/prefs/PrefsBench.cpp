// Store costs: a durable set (one committed WAL transaction) and a get (served from memory).
// Set benchmarks also time every call on its own and report the median and tail as counters,
// because the periodic WAL checkpoint (an fsync every ~1000 pages) shows in the mean only.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/SqlitePrefsStore.h"

namespace {

using Clock = std::chrono::steady_clock;

// A fresh temporary folder for one benchmark, deleted with its contents when it goes out of scope.
// Declare it before the store that uses it: locals are destroyed in reverse order, so the store is
// gone before its files are removed.
class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/snipdrop-prefs-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX inside pattern with the name it picked, so pattern holds the
    // real path only after the call. On failure path_ stays empty, and the destructor then removes
    // nothing.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Distinct keys of one shape, the index between a fixed prefix and a final 1: index 12 gives
// NUMCHARACTER121.
std::vector<std::string> makeKeys(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back("NUMCHARACTER" + std::to_string(i) + "1");
  return keys;
}

// Sorts the caller's samples in place, so their time order is lost. The percentiles are plain
// indexes: with 1000 samples p50 is element 500 and p99 element 990. A single sample serves as all
// three values.
void reportLatencies(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["max_us"] = micros.back();
}

// Sets go to a store that already holds `keys` values, as the game's store does.
template <typename SetOne>
void runDurableSets(benchmark::State& state, SetOne setOne) {
  engine::Log::setConsoleLevel(engine::LogLevel::Warning);
  BenchFolder folder;
  engine::SqlitePrefsStore store(folder.path());
  if (!store.persistent()) {
    state.SkipWithError("store is not persistent");
    return;
  }
  const std::vector<std::string> keys = makeKeys(64);
  // Seeds each key before timing, so the measured sets replace existing values instead of adding
  // rows.
  for (const std::string& key : keys) store.setInt(key, 0);
  std::vector<double> micros;
  // Room for at least 65536 samples. The loop stops recording once the capacity is full, so the
  // vector never reallocates between measured calls; later sets still run but are missing from the
  // percentiles.
  micros.reserve(1 << 16);
  int i = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    // Only the set itself lies between the two clock reads. The benchmark's own mean also includes
    // those reads and the bookkeeping below.
    const bool ok = setOne(store, keys[static_cast<size_t>(i) % keys.size()], i);
    const auto end = Clock::now();
    benchmark::DoNotOptimize(ok);
    if (micros.size() < micros.capacity()) {
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    ++i;
  }
  reportLatencies(state, micros);
}

void BM_SqliteSetInt(benchmark::State& state) {
  runDurableSets(state, [](engine::PrefsStore& s, const std::string& key, int i) { return s.setInt(key, i); });
}
BENCHMARK(BM_SqliteSetInt);

void BM_SqliteSetString(benchmark::State& state) {
  // Alternating texts: SQLite skips the write of a row whose bytes do not change, which would make
  // this measure nothing.
  const std::string texts[2] = {std::string(32, 'p'), std::string(32, 'q')};
  runDurableSets(state, [&texts](engine::PrefsStore& s, const std::string& key, int i) {
    // The text flips once per full round over the 64 keys: key 5 gets p at i = 5 and q at i = 69.
    // Choosing by i % 2 would give each key the same text for good, because 64 is even.
    return s.setString(key, texts[(i / 64) % 2]);
  });
}
BENCHMARK(BM_SqliteSetString);

void BM_SqliteGetInt(benchmark::State& state) {
  engine::Log::setConsoleLevel(engine::LogLevel::Warning);
  BenchFolder folder;
  engine::SqlitePrefsStore store(folder.path());
  const std::vector<std::string> keys = makeKeys(200);
  for (size_t k = 0; k < keys.size(); ++k) store.setInt(keys[k], static_cast<int>(k));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.getInt(keys[i % keys.size()], -1));
    ++i;
  }
}
BENCHMARK(BM_SqliteGetInt);

void BM_SqliteGetString(benchmark::State& state) {
  engine::Log::setConsoleLevel(engine::LogLevel::Warning);
  BenchFolder folder;
  engine::SqlitePrefsStore store(folder.path());
  const std::vector<std::string> keys = makeKeys(200);
  for (const std::string& key : keys) store.setString(key, "Player");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.getString(keys[i % keys.size()]));
    ++i;
  }
}
BENCHMARK(BM_SqliteGetString);

void BM_SqliteGetMissing(benchmark::State& state) {
  engine::Log::setConsoleLevel(engine::LogLevel::Warning);
  BenchFolder folder;
  engine::SqlitePrefsStore store(folder.path());
  for (const std::string& key : makeKeys(200)) store.setInt(key, 1);
  // This is the key makeKeys would give index 999, beyond the 200 stored here, yet as long as the
  // keys for 100 to 199.
  for (auto _ : state) benchmark::DoNotOptimize(store.getInt("NUMCHARACTER9991", -1));
}
BENCHMARK(BM_SqliteGetMissing);

void BM_SqliteSave(benchmark::State& state) {
  engine::Log::setConsoleLevel(engine::LogLevel::Warning);
  BenchFolder folder;
  engine::SqlitePrefsStore store(folder.path());
  int i = 0;
  for (auto _ : state) {
    // The growing number gives each save a changed value to follow; the reported time covers the
    // set and the save together.
    store.setInt("LEVEL1", ++i);
    benchmark::DoNotOptimize(store.save());
  }
}
BENCHMARK(BM_SqliteSave)->Unit(benchmark::kMicrosecond);

// Start-up: opening a store of 200 values, with its integrity check and full load.
void BM_SqliteOpen(benchmark::State& state) {
  engine::Log::setConsoleLevel(engine::LogLevel::Warning);
  BenchFolder folder;
  {
    // The inner block destroys this store before the timed loop opens the same folder again.
    engine::SqlitePrefsStore store(folder.path());
    for (const std::string& key : makeKeys(200)) store.setInt(key, 1);
  }
  for (auto _ : state) {
    // Built and destroyed within each iteration, so closing the store is part of the time too.
    engine::SqlitePrefsStore store(folder.path());
    benchmark::DoNotOptimize(store.persistent());
  }
}
BENCHMARK(BM_SqliteOpen)->Unit(benchmark::kMicrosecond);

// The same rotation over 64 keys as runDurableSets, but on the memory store and without seeding,
// as a baseline for the durable sets.
void BM_MemorySetInt(benchmark::State& state) {
  engine::MemoryPrefsStore store;
  const std::vector<std::string> keys = makeKeys(64);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.setInt(keys[static_cast<size_t>(i) % keys.size()], i));
    ++i;
  }
}
BENCHMARK(BM_MemorySetInt);

}  // namespace

BENCHMARK_MAIN();
