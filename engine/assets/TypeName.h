#pragma once

#include <string>
#include <typeinfo>

namespace engine {

/// The unqualified, readable name of a C++ type ("engine::AudioClip" -> "AudioClip"), for logs.
std::string shortTypeName(const std::type_info& type);
/// The same from a mangled name (std::type_index::name()).
std::string shortTypeName(const char* mangled);

}  // namespace engine
