#pragma once

#include <string>
#include <vector>

#include "engine/core/System.h"
#include "engine/input/Pointer.h"

namespace engine {

class InputSystem;

/// A timed list of finger events replayed into the input system: each event is queued at the
/// first frame whose game time reaches its time, so a play is reproduced exactly on the fixed
/// frame clock. Positions are given in pixels of a reference screen and scaled to the real one.
class ScriptedInput final : public System {
 public:
  struct Step {
    double time = 0.0;
    PointerEvent event;
  };

  ScriptedInput(InputSystem& input, std::vector<Step> steps, float referenceWidth = 1248.0f,
                float referenceHeight = 2688.0f);
  /// Parses `[{"t":0.5,"type":"down","x":620,"y":2000,"finger":0}, ...]`; on any error returns
  /// false and sets `error` to a message naming the entry and the field.
  static bool parse(const std::string& jsonText, std::vector<Step>& out, std::string& error);

  int order() const override { return -10; }  // before the input system applies its queue
  void beginFrame(World& world) override;
  bool finished() const { return next_ >= steps_.size(); }

 private:
  InputSystem& input_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  float refW_, refH_;
};

}  // namespace engine
