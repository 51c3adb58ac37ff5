#pragma once

#include <string>

namespace engine::sdk {

/// A new random (version 4) identifier: 32 lower-case hexadecimal digits grouped 8-4-4-4-12.
std::string randomUuid();

}  // namespace engine::sdk
