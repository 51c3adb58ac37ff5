#pragma once

#include <cstddef>
#include <vector>

namespace engine {

/// Sorts `v` by `less`, keeping the order of equal elements, in place: an insertion sort, which
/// needs no buffer (std::stable_sort may allocate one) and is quick for the short, mostly sorted
/// lists it is meant for (canvases by sort order, bodies by depth).
template <class T, class Less>
void insertionSort(std::vector<T>& v, Less less) {
  for (std::size_t i = 1; i < v.size(); ++i) {
    T x = v[i];
    std::size_t j = i;
    for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = x;
  }
}

}  // namespace engine
