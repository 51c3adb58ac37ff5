#pragma once

#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

namespace engine {

/// Runs `task` on a thread of its own when `aside` is true and a thread can be made; otherwise
/// later, on the thread that first asks the future for its result. Either way the result is the
/// same: a process out of threads only loses the overlap.
template <class Task>
std::future<std::invoke_result_t<Task&>> runAside(bool aside, Task task) {
  if (aside) {
    try {
      return std::async(std::launch::async, task);
    } catch (const std::system_error&) {
    }
  }
  return std::async(std::launch::deferred, std::move(task));
}

}  // namespace engine
