#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// SHA-256 (FIPS 180-4), incremental. Used to derive identifiers that must not reveal their input.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  /// Feeds more bytes; may be called any number of times before finish().
  void update(std::string_view bytes);
  /// Pads and returns the digest; the object must not be updated afterwards.
  Digest finish();

  /// Digest of `bytes` in one call.
  static Digest hash(std::string_view bytes);
  /// HMAC-SHA-256 (RFC 2104) of `message` under `key`.
  static Digest hmac(std::string_view key, std::string_view message);
  /// Lower-case hexadecimal text of a digest (64 characters).
  static std::string toHex(const Digest& digest);

 private:
  void compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t totalBytes_ = 0;
  bool finished_ = false;
};

}  // namespace engine
