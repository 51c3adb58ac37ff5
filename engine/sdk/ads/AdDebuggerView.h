#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Button;
class GameObject;
class Text;
class World;

/// The SDK's debugger screen: the SDK's state on top, then one row per ad unit with its state,
/// its counters and its last error, and a close button. Drawn above the ads themselves.
class AdDebuggerView {
 public:
  static constexpr int kSortOrder = 30001;
  static constexpr size_t kMaxRows = 8;

  AdDebuggerView(World& world, std::function<void()> close);
  ~AdDebuggerView();
  AdDebuggerView(const AdDebuggerView&) = delete;
  AdDebuggerView& operator=(const AdDebuggerView&) = delete;

  void open();
  void close();
  bool isOpen() const;
  /// Shows `header` and `rows` (at most kMaxRows; one more row says how many are left out).
  void setContent(const std::string& header, const std::vector<std::string>& rows);
  Button* closeButton() const;
  /// What the rows show now (tests read the screen through this).
  std::vector<std::string> shownRows() const;

 private:
  void build();

  World& world_;
  std::function<void()> close_;
  Ref<GameObject> root_;
  Ref<Text> header_;
  std::vector<Ref<Text>> rows_;
  std::vector<Ref<GameObject>> rowBoxes_;
  Ref<Button> closeButton_;
};

}  // namespace engine
