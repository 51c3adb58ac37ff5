#pragma once

#include <string>

/// Where the service layer keeps its own files (the app's data folder, next to the persistent
/// store). The app provides it to the world; without one the services write no files.
struct PGDataFolder {
  std::string path;
};
