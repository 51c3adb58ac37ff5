#pragma once

#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine::test {

enum class Mode { Idle, Loop, PingPong };

/// A component with no fields, used as a reference target.
class Marker : public Component {
 public:
  int id = 0;
};

/// Another component type that is not a Marker.
class Other : public Component {};

/// A behaviour with one field of every supported kind. Its awake writes what it sees into
/// `awakeJournal`, so tests can check that fields and references were set before it ran.
class Probe : public Behaviour {
 public:
  float speed = 0.0f;
  int count = 0;
  bool flag = false;
  double precise = 0.0;
  unsigned char small = 0;
  std::string label;
  glm::vec2 v2{0.0f};
  glm::vec3 v3{0.0f};
  glm::vec4 colour{0.0f};
  glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  Mode mode = Mode::Idle;
  std::vector<Mode> modes;
  std::vector<float> weights;
  std::vector<glm::vec3> points;
  std::vector<std::string> names;
  std::vector<std::vector<int>> grid;
  std::vector<bool> bits;
  Ref<GameObject> target;
  Ref<Probe> peer;
  Ref<Marker> marker;
  Ref<Behaviour> anyBehaviour;
  std::vector<Ref<GameObject>> targets;
  std::vector<Ref<Marker>> markers;
  int ranged = 1;          ///< read within [1, 100]
  float fraction = 0.0f;   ///< read within [0, 1]

  static std::vector<std::string> awakeJournal;

 protected:
  void awake() override;
};

/// Registers Marker, Other and Probe (with every field) in `registry`.
void registerTestComponents(ComponentRegistry& registry);

/// Name of the object a reference points at, or "-" when it is empty.
std::string nameOf(const Ref<GameObject>& ref);

}  // namespace engine::test
