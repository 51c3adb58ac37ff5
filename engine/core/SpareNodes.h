#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Nodes of a std::map with string keys, made ahead (while a level loads, say) so that a key
/// seen for the first time in play goes into the map without allocating.
template <class Map>
class SpareNodes {
 public:
  using Node = typename Map::node_type;

  /// Tops the spares up to `count`, `prepare(node)` giving each new one its room (its key, and
  /// the texts of its value).
  template <class Prepare>
  void fill(std::size_t count, Prepare prepare) {
    nodes_.reserve(count);
    Map scratch;
    while (nodes_.size() < count) {
      Node node = scratch.extract(scratch.emplace(typename Map::key_type(), typename Map::mapped_type()).first);
      prepare(node);
      nodes_.push_back(std::move(node));
    }
  }
  /// The same, each key with room for `keyRoom` bytes.
  void fill(std::size_t count, std::size_t keyRoom) {
    fill(count, [keyRoom](Node& node) { node.key().reserve(keyRoom); });
  }

  /// Puts `key`, which `map` does not hold, into it, in a spare node when one is left (its value
  /// as the spare was made), else in a new one (a value made by default); returns its place.
  typename Map::iterator insert(Map& map, std::string_view key) {
    if (nodes_.empty()) return map.emplace(std::string(key), typename Map::mapped_type()).first;
    Node node = std::move(nodes_.back());
    nodes_.pop_back();
    node.key().assign(key);
    return map.insert(std::move(node)).position;
  }

  bool empty() const { return nodes_.empty(); }
  std::size_t size() const { return nodes_.size(); }

 private:
  std::vector<Node> nodes_;
};

}  // namespace engine
