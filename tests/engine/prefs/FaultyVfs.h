#pragma once

namespace engine::test {

/// An SQLite VFS over the default one that can make the disk look full: while full(true) is in
/// effect, a write that would make a file longer (and growing a file, or the shared-memory
/// index) fails with SQLITE_FULL, as on a file system without free blocks; writes inside a
/// file's current size still work. Registered on first use under kName, not as the default.
class FaultyVfs {
 public:
  static constexpr const char* kName = "snipdrop-faulty";
  /// Registers the VFS (once); returns kName.
  static const char* install();
  static void full(bool on);
};

}  // namespace engine::test
