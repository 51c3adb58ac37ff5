#pragma once

#include <cstddef>

namespace engine {

/// Bullet allocates and frees small blocks as bodies are rebuilt and its broadphase moves
/// proxies between its trees. Routed here, freed blocks are kept by size and handed out again,
/// so a world that has seen a level's largest step allocates nothing more. Fresh blocks come
/// from operator new (an allocation counter sees them) and are never given back.
namespace bullet_allocator {

/// Routes Bullet's allocations through the pool, once per process. Call it before any Bullet
/// object exists (the runtime does, first thing): a block Bullet allocated before could not be
/// freed here.
void install();
bool installed();
/// Blocks taken from operator new so far (tests).
std::size_t freshBlocks();

}  // namespace bullet_allocator
}  // namespace engine
