#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

/// Reusable lists for walks that call hooks, which may start the same walk again: one list per
/// nesting depth, each keeping its capacity, so a warm walk allocates nothing.
template <class T>
class ScratchStack {
 public:
  /// A cleared list, the caller's until the lease goes.
  class Lease {
   public:
    explicit Lease(ScratchStack& stack) : stack_(stack), list_(stack.take()) {}
    ~Lease() { --stack_.depth_; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    std::vector<T>& operator*() { return list_; }
    std::vector<T>* operator->() { return &list_; }

   private:
    ScratchStack& stack_;
    std::vector<T>& list_;
  };

 private:
  std::vector<T>& take() {
    // Lists are held by pointer: a deeper lease growing the stack must not move a shallower list.
    if (depth_ == lists_.size()) lists_.push_back(std::make_unique<std::vector<T>>());
    std::vector<T>& l = *lists_[depth_++];
    l.clear();
    return l;
  }

  std::vector<std::unique_ptr<std::vector<T>>> lists_;
  std::size_t depth_ = 0;
};

}  // namespace engine
