/*
 * Builds Sprite resources from .png files, naming each after its file without the extension.
 */
#include "engine/ui/SpriteLoader.h"

#include "engine/assets/ResourceFolder.h"
#include "engine/core/Log.h"
#include "engine/render/GlRenderer.h"
#include "engine/ui/Sprite.h"

namespace engine {

void registerSpriteLoader(ResourceFolder& resources, std::function<GlRenderer*()> renderer) {
  resources.registerLoader<Sprite>({".png"}, [renderer = std::move(renderer)](const std::filesystem::path& file) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = file.stem().string();
    // The renderer is asked for at each load, not at registration, so it may be created in
    // between. An empty function counts as no renderer.
    if (GlRenderer* r = renderer ? renderer() : nullptr) {
      sprite->texture = r->loadTexture(file.string());
      if (!sprite->texture) {
        Log::error("[resources] the image '" + file.string() + "' does not load as a texture");
        // A texture that fails gives a null sprite, unlike a run without a renderer.
        return std::shared_ptr<Sprite>();
      }
    }
    return sprite;
  });
}

}  // namespace engine
