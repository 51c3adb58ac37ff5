/*
 * Checks SHA-256 and HMAC output against known digests. One test hashes whole strings, another
 * feeds a million letters in uneven pieces to show that splitting the input across update() calls
 * doesn't change the digest, and the last covers keyed hashing.
 */
#include "engine/platform/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

struct DigestCase {
  std::string input;
  const char* hex;
};

// Lengths around the 56-byte padding boundary and the 64-byte block size are where padding
// mistakes show.
TEST(Sha256Test, KnownDigests) {
  // Padding adds one marker byte and an 8-byte length. 55 + 1 + 8 = 64 just fits a block, while 56
  // spills into a second; 119 and 120 are the same pair one block later.
  const DigestCase cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
      {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
  };
  for (const DigestCase& c : cases) {
    EXPECT_EQ(Sha256::toHex(Sha256::hash(c.input)), c.hex) << "length " << c.input.size();
  }
}

TEST(Sha256Test, PiecewiseUpdatesMatchTheMillionAVector) {
  // Uneven pieces cross block boundaries at every offset.
  const std::string data(1000000, 'a');
  Sha256 h;
  std::size_t at = 0;
  // Piece sizes run from 1 to 97 and then start again, since 97 % 97 + 1 = 1.
  for (std::size_t piece = 1; at < data.size(); piece = piece % 97 + 1) {
    // The last piece is cut to what is left, so the position stops exactly at the end.
    const std::size_t n = std::min(piece, data.size() - at);
    h.update(std::string_view(data).substr(at, n));
    at += n;
  }
  EXPECT_EQ(Sha256::toHex(h.finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

struct HmacCase {
  std::string key;
  std::string message;
  const char* hex;
};

TEST(Sha256Test, HmacMatchesRfc4231) {
  // Keys shorter than the 64-byte block are padded with zeros; the 131-byte one takes the other
  // path.
  const HmacCase cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      // A key longer than the block is hashed first.
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const HmacCase& c : cases) {
    EXPECT_EQ(Sha256::toHex(Sha256::hmac(c.key, c.message)), c.hex) << c.message;
  }
}

}  // namespace
}  // namespace engine
