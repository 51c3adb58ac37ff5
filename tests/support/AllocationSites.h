#pragma once

#include <cstddef>
#include <map>
#include <string>

/// Call sites of heap allocations: while recording, every counted operator new keeps its stack
/// (up to kMaxTraces per take); take() turns what was kept into readable call chains and starts
/// over. Single recorder per process (it installs the allocation hook); main thread only.
class AllocationSites {
 public:
  static constexpr int kMaxTraces = 256;
  static constexpr int kDepth = 64;

  AllocationSites();
  ~AllocationSites();
  AllocationSites(const AllocationSites&) = delete;
  AllocationSites& operator=(const AllocationSites&) = delete;

  /// Forgets the stacks kept so far without reading them.
  void clear();
  /// The stacks kept since the last take or clear, each as "a <- b <- c" (innermost caller
  /// outside the allocator and the libraries first, `frames` functions deep), with how often each was seen.
  std::map<std::string, int> take(int frames = 6);
};
