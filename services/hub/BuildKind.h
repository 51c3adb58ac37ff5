#pragma once

/// Which kind of build this is. A development build keeps the service layer's optional logs and
/// honours a forced A/B sample; a store build (what players install) does neither.
/// CMake chooses it: SNIPDROP_BUILD_KIND=Development|Store, by default Store for Release and
/// MinSizeRel builds and Development for every other build type.
enum class BuildKind { Development, Store };

/// The kind this binary was compiled as.
BuildKind CompiledBuildKind();
/// The kind the services act on: the compiled kind, unless a test has pinned another.
BuildKind CurrentBuildKind();
/// CurrentBuildKind() is Development.
bool IsDevelopmentBuild();

/// Pins CurrentBuildKind() for the lifetime of the object (tests of both kinds in one binary).
class ScopedBuildKind {
 public:
  explicit ScopedBuildKind(BuildKind kind);
  ~ScopedBuildKind();
  ScopedBuildKind(const ScopedBuildKind&) = delete;
  ScopedBuildKind& operator=(const ScopedBuildKind&) = delete;

 private:
  bool hadPrevious_;
  BuildKind previous_;
};
