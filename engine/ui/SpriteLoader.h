#pragma once

#include <functional>

namespace engine {

class GlRenderer;
class ResourceFolder;

/// Registers the loader of Sprite resources (.png files): each file becomes a texture of the
/// renderer that `renderer` returns when it loads. Without a renderer (headless runs) a sprite
/// keeps its name and has no texture, so its image draws as a plain rectangle of its colour.
void registerSpriteLoader(ResourceFolder& resources, std::function<GlRenderer*()> renderer);

}  // namespace engine
