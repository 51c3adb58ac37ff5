#pragma once

#include "engine/core/Component.h"
#include "engine/render/DrawList.h"

namespace engine {

/// Draws one decal (a contact shadow or a glint) in world space every frame while enabled; its
/// owner moves and shapes it (`decal`), and hides it with `visible`.
class DecalRenderer final : public Component {
 public:
  Decal decal;
  bool visible = false;

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
