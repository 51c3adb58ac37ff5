#pragma once

#include <cstddef>

namespace engine {

/// Caps on what one template may hold, nested copies included. Content is outside input: these
/// keep a broken or hostile file from making the game allocate without bound. Each is far above
/// what any of the game's own templates holds; a file over one does not load, and its error line
/// names the file, the object and the field.
namespace content_limits {
/// Objects in one template, its nested copies included.
inline constexpr size_t kMaxObjects = 10000;
/// Components in one template, its nested copies included.
inline constexpr size_t kMaxComponents = 40000;
/// Values of the fields of one template (every number, string, reference and array element),
/// its nested copies included.
inline constexpr size_t kMaxValues = 1000000;
/// Elements of one array field.
inline constexpr size_t kMaxArrayLength = 65536;
/// Bytes of one string field.
inline constexpr size_t kMaxStringBytes = 65536;
/// Bytes of an object's name or tag.
inline constexpr size_t kMaxNameBytes = 1024;
}  // namespace content_limits

}  // namespace engine
