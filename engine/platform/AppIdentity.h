#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Who this application is, as the analytics, attribution and store services report it.
struct AppIdentity {
  /// Reverse-domain application identifier (the package name on a phone).
  static constexpr std::string_view kIdentifier = "com.ludora.snipdrop";
  static constexpr std::string_view kVersion = "0.1.0";
  static constexpr std::string_view kProductName = "Snip Drop";
  /// Installer name when nothing else says where the build came from.
  static constexpr std::string_view kDefaultInstaller = "local";
  /// Environment variable a packaging script sets to name its store or installer.
  static constexpr const char* kInstallerEnv = "SNIPDROP_INSTALLER";

  /// The store or installer that installed the app: $SNIPDROP_INSTALLER when it is a short
  /// printable name, otherwise "local" (an unusable value logs one warning).
  static std::string installerName();
  /// The same rule applied to a given value (null: not set).
  static std::string installerNameFrom(const char* envValue);
};

}  // namespace engine
