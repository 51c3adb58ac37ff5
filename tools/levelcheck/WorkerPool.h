#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

namespace levelcheck {

/// Runs independent jobs in forked worker processes. Every trial builds its own game, and the
/// game keeps process-wide state (the object registry, the scene singletons), so workers are
/// processes rather than threads: each starts as a copy of the caller and hands its results back
/// through shared memory. Results come back in job order, so whatever is made of them is the same
/// with one worker or many. With one worker (or one job) the jobs run in the calling process.
class WorkerPool {
 public:
  /// `workers` <= 0: one per core this process may run on.
  explicit WorkerPool(int workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int workers() const { return workers_; }
  /// From now on at most workers() jobs run at once across this process and every process forked
  /// from it later (each with its own map() calls): a job waits for one of workers() tokens in a
  /// pipe they all share. Several searches side by side then share the cores, each using what
  /// the others leave idle. `sharers`: how many processes will map() at once.
  void shareTokens(int sharers);

  /// fn(0) ... fn(n - 1), in any order across the workers; the results in job order.
  template <class R, class F>
  std::vector<R> map(std::size_t n, F&& fn) {
    static_assert(std::is_trivially_copyable_v<R>, "results travel between processes as bytes");
    std::vector<R> out(n);
    run(n, sizeof(R), [&](std::size_t i, void* slot) {
      const R r = fn(i);
      std::memcpy(slot, &r, sizeof(R));
    }, out.data());
    return out;
  }

 private:
  void run(std::size_t n, std::size_t size, const std::function<void(std::size_t, void*)>& job, void* out);

  int workers_;
  int forkCap_;  ///< workers one map() forks
  int tokens_[2] = {-1, -1};  ///< read and write ends of the token pipe, once shared
};

}  // namespace levelcheck
