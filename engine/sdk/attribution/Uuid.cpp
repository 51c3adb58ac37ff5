/*
 * Makes random identifier text with libuuid.
 */
#include "engine/sdk/attribution/Uuid.h"

#include <uuid/uuid.h>

namespace engine::sdk {

std::string randomUuid() {
  uuid_t id;
  uuid_generate_random(id);
  // 36 characters and the terminating zero.
  char text[37];
  uuid_unparse_lower(id, text);
  return text;
}

}  // namespace engine::sdk
