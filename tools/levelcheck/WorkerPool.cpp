#include "WorkerPool.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace levelcheck {

namespace {

// The cores this process may run on (taskset, cgroup cpusets), not every core of the machine.
int usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

WorkerPool::WorkerPool(int workers)
    : workers_(workers > 0 ? workers : usableCores()),
      forkCap_(workers_) {}

WorkerPool::~WorkerPool() {
  for (int fd : tokens_) {
    if (fd >= 0) close(fd);
  }
}

void WorkerPool::shareTokens(int sharers) {
  if (tokens_[0] >= 0 || workers_ <= 1) return;
  // Each sharer forks a few workers only: a worker that runs several jobs in a row starts warm,
  // where a fresh one first copies the pages it writes.
  sharers = std::max(1, sharers);
  forkCap_ = std::clamp((2 * workers_ + sharers - 1) / sharers, 1, workers_);
  if (pipe(tokens_) != 0) {
    std::perror("levelcheck: no token pipe; searches side by side may use more cores than asked");
    tokens_[0] = tokens_[1] = -1;
    return;
  }
  const std::vector<char> all(static_cast<std::size_t>(workers_), 't');
  if (write(tokens_[1], all.data(), all.size()) != static_cast<ssize_t>(all.size())) std::perror("levelcheck: tokens");
}

void WorkerPool::run(std::size_t n, std::size_t size, const std::function<void(std::size_t, void*)>& job, void* out) {
  auto* bytes = static_cast<unsigned char*>(out);
  const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(forkCap_), n);
  if (workers <= 1) {
    for (std::size_t i = 0; i < n; ++i) job(i, bytes + i * size);
    return;
  }
  // Shared with the workers: the next job to take, one done flag per job, then the results.
  struct Header {
    std::atomic<std::size_t> next;
  };
  static_assert(std::atomic<std::size_t>::is_always_lock_free, "the job counter is shared between processes");
  const std::size_t flagsAt = sizeof(Header);
  const std::size_t resultsAt = (flagsAt + n + 15) / 16 * 16;
  const std::size_t length = resultsAt + n * size;
  void* shared = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    std::perror("levelcheck: no shared memory for the workers; running the jobs here");
    for (std::size_t i = 0; i < n; ++i) job(i, bytes + i * size);
    return;
  }
  auto* base = static_cast<unsigned char*>(shared);
  auto* header = new (base) Header{};
  header->next.store(0);
  unsigned char* done = base + flagsAt;
  unsigned char* results = base + resultsAt;

  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<pid_t> children;
  for (std::size_t w = 0; w < workers; ++w) {
    const pid_t pid = fork();
    if (pid == 0) {
      char token = 't';
      for (;;) {
        // With shared tokens, a job runs only while this worker holds one.
        if (tokens_[0] >= 0) {
          while (read(tokens_[0], &token, 1) < 0 && errno == EINTR) {
          }
        }
        const std::size_t i = header->next.fetch_add(1);
        if (i < n) {
          job(i, results + i * size);
          done[i] = 1;
        }
        if (tokens_[1] >= 0) {
          while (write(tokens_[1], &token, 1) < 0 && errno == EINTR) {
          }
        }
        if (i >= n) break;
      }
      std::fflush(stdout);
      _exit(0);
    }
    if (pid < 0) {
      std::perror("levelcheck: fork");
      break;
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // A job whose worker died (or was never started) runs here, so it fails the way it would
  // have with one worker.
  for (std::size_t i = 0; i < n; ++i) {
    if (done[i]) {
      std::memcpy(bytes + i * size, results + i * size, size);
    } else {
      job(i, bytes + i * size);
    }
  }
  header->~Header();
  munmap(shared, length);
}

}  // namespace levelcheck
