#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/TextStyle.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

struct TtfApi;

/// A rasterized text: a GL texture whose red channel is the glyph coverage and green channel
/// the outline coverage, so one texture draws in any pair of colours.
struct TextTexture {
  uint32_t texture = 0;  ///< GL name; 0 when the text could not be rasterized
  glm::ivec2 size{0, 0};
};

/// Rasterizes texts with SDL_ttf and keeps the textures: a text is rasterized again only when
/// its string or style changes. Textures not drawn lately are dropped once more than
/// `capacity` are held. Needs a current GL context for its whole life, but for prepare().
class TextCache {
 public:
  /// Opens the fonts; a font that cannot be opened is logged (with its path) and texts in it
  /// draw nothing. A text with characters that its font lacks is drawn whole in the fallback
  /// font (opened on first need; bold is synthesized) when that one has more of them; characters
  /// that neither font has show as '?', never as empty boxes.
  TextCache(std::string regularFontPath, std::string boldFontPath, size_t capacity = 256,
            std::string fallbackFontPath = {});
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  /// Opens SDL_ttf and its font libraries now rather than in the first cache's constructor: for a
  /// helper thread with time to spare while the window opens. Any thread; loads once.
  static void loadLibrary();

  /// The texture for a text, rasterized on first use. An empty text, a missing font or a
  /// rasterization failure give a TextTexture with texture 0 (logged once per text).
  const TextTexture& get(std::string_view text, const TextStyle& style);
  /// Rasterizes a text not held yet into pixels kept for get() to upload: needs no GL context,
  /// for a thread that waits for one (only one thread may use the cache at a time).
  void prepare(std::string_view text, const TextStyle& style);
  /// Ends a frame: drops the least recently drawn textures above capacity.
  void endFrame();

  /// How many times a text was rasterized since start (the cost the cache saves).
  uint64_t rasterizations() const { return rasterizations_; }
  size_t size() const { return entries_.size(); }

 private:
  struct Key {
    std::string text;
    TextStyle style;
  };
  struct KeyView {
    std::string_view text;
    TextStyle style;
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(const KeyView& k) const;
    size_t operator()(const Key& k) const { return (*this)(KeyView{k.text, k.style}); }
  };
  struct KeyEqual {
    using is_transparent = void;
    static KeyView view(const Key& k) { return {k.text, k.style}; }
    static const KeyView& view(const KeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return view(a).text == view(b).text && view(a).style == view(b).style;
    }
  };
  struct Entry {
    TextTexture texture;
    uint64_t lastUsed = 0;
    std::vector<uint8_t> pending;  ///< pixels prepared and not uploaded yet
  };

  enum Face { kRegular, kBold, kFallback, kFallbackBold, kFaceCount };

  /// Rasterizes into pixels_ (no GL); the text's size, {0, 0} when it does not rasterize.
  glm::ivec2 rasterize(std::string_view text, const TextStyle& style);
  /// The texture of `text`'s pixels at `size` (0, logged, when the driver does not take that size).
  TextTexture upload(std::string_view text, glm::ivec2 size, const std::vector<uint8_t>& pixels);
  TTF_Font* font(int face, int pixelSize, int outline);
  /// The face to draw `text` in, and `scratch_` set to the text with what it lacks as '?'.
  int chooseFace(std::string_view text, bool bold, int pixelSize);

  std::string paths_[kFaceCount];
  bool fontOk_[kFaceCount] = {true, true, true, true};
  const TtfApi* ttf_ = nullptr;
  bool ttfReady_ = false;
  size_t capacity_;
  uint64_t frame_ = 1;
  uint64_t rasterizations_ = 0;
  std::unordered_map<Key, Entry, KeyHash, KeyEqual> entries_;
  std::map<std::tuple<int, int, int>, TTF_Font*> fonts_;
  std::vector<uint32_t> codepoints_;
  std::vector<uint8_t> pixels_;
  std::string scratch_;  // NUL-terminated copy of the text for SDL_ttf
};

}  // namespace engine
