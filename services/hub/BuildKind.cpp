/*
 * Settles which build kind the services see: the compiled one, unless a ScopedBuildKind has pinned
 * another. Nested pins must end in reverse order, each restoring the one before it.
 */
#include "services/hub/BuildKind.h"

#include <optional>

#ifndef SNIPDROP_STORE_BUILD
#error "the build system defines SNIPDROP_STORE_BUILD to 0 or 1 for this file"
#endif

namespace {
std::optional<BuildKind>& pinned() {
  // A function-local static is ready on first use, even during another file's static
  // initialisation.
  static std::optional<BuildKind> kind;
  return kind;
}
}  // namespace

BuildKind CompiledBuildKind() { return SNIPDROP_STORE_BUILD ? BuildKind::Store : BuildKind::Development; }

BuildKind CurrentBuildKind() { return pinned().value_or(CompiledBuildKind()); }

bool IsDevelopmentBuild() { return CurrentBuildKind() == BuildKind::Development; }

ScopedBuildKind::ScopedBuildKind(BuildKind kind)
    : hadPrevious_(pinned().has_value()), previous_(pinned().value_or(kind)) {
  pinned() = kind;
}

ScopedBuildKind::~ScopedBuildKind() {
  if (hadPrevious_) {
    pinned() = previous_;
  } else {
    pinned().reset();
  }
}
