#pragma once

#include <cstdint>

/// Log categories of the service layer (flags).
enum class PGLogCategories : uint32_t { None = 0, LDResourceLoad = 1, LDRequests = 2, ApplovinMax = 4 };

/// The service layer's configuration record, set by the game's makers.
struct PGConfig {
  uint32_t activeLogs = 0;  ///< PGLogCategories flags
  bool ABDebugLog = false;

  bool HasLog(PGLogCategories c) const { return (activeLogs & static_cast<uint32_t>(c)) != 0; }
};
