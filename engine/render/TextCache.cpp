/*
 * Turns strings into GL textures with SDL_ttf and caches them by text and style. A lookup that
 * misses goes through rasterize(), which has chooseFace() pick a font and clean the text, draws
 * fill and outline into pixels_, and leaves the GL work to upload(). prepare() stops before that
 * upload and parks the pixels in the entry, and get() finishes the job later. The scratch members
 * are reused by each rasterization, so calls must not overlap. endFrame() belongs after a frame's
 * draws: it trims the cache and advances the frame number that the ages are measured by.
 */
#include "engine/render/TextCache.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"
#include "engine/render/TextureStore.h"
#include "engine/render/TtfApi.h"

namespace engine {
namespace {

// Sizes and outlines are clamped only when rasterizing. The cache key keeps the style as given, so
// sizes 600 and 700 make two entries that are both drawn at 512.
constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 512;
constexpr int kMaxOutline = 32;

int clampedSize(const TextStyle& style) { return std::clamp(style.pixelSize, kMinPixelSize, kMaxPixelSize); }
int clampedOutline(const TextStyle& style) { return std::clamp(style.outline, 0, kMaxOutline); }

int wrappedAlign(TextAlign align) {
  switch (align) {
    case TextAlign::Left: return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlign::Center: return TTF_WRAPPED_ALIGN_CENTER;
    case TextAlign::Right: return TTF_WRAPPED_ALIGN_RIGHT;
  }
  // Reached only by a value outside the enumerators, which is then centred.
  return TTF_WRAPPED_ALIGN_CENTER;
}

// Renders white text and returns it as ARGB8888 (nullptr on failure).
SDL_Surface* renderWhite(const TtfApi& ttf, TTF_Font* font, const char* text, const TextStyle& style, int wrapWidth) {
  const SDL_Color white{255, 255, 255, 255};
  // A width of 0 breaks lines only at '\n'.
  ttf.TTF_SetFontWrappedAlign(font, wrappedAlign(style.align));
  // The max() matters because a negative width cast to Uint32 would become a huge one.
  SDL_Surface* surface = ttf.TTF_RenderUTF8_Blended_Wrapped(font, text, white, static_cast<Uint32>(std::max(wrapWidth, 0)));
  if (surface == nullptr) return nullptr;
  // alphaAt() reads 32-bit pixels with alpha in the top byte, so another format has to be
  // converted first. A failed conversion leaves nullptr, which the caller treats like a failed
  // render.
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    surface = converted;
  }
  return surface;
}

// Decodes UTF-8 into code points; a malformed sequence becomes U+FFFD.
void decodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    uint32_t cp = b;
    if (b >= 0x80) {
      // The lead byte's high bits tell how many continuation bytes follow, and its low bits start
      // the code point. For C3 A9, extra is 1 and cp starts as 3, then becomes (3 << 6) | 0x29 =
      // 0xE9.
      if ((b >> 5) == 0x6) {
        extra = 1, cp = b & 0x1Fu;
      } else if ((b >> 4) == 0xE) {
        extra = 2, cp = b & 0x0Fu;
      } else if ((b >> 3) == 0x1E) {
        extra = 3, cp = b & 0x07u;
      } else {
        out.push_back(0xFFFDu);
        ++i;
        continue;
      }
    }
    // Checks that the whole sequence lies inside the text before the loop reads its continuation
    // bytes.
    bool ok = i + extra < s.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      ok = (c >> 6) == 0x2;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    out.push_back(ok ? cp : 0xFFFDu);
    // After a bad sequence only one byte is skipped, so decoding picks up again at the next valid
    // lead byte. A cut-off E2 82 therefore gives two U+FFFD.
    i += ok ? extra + 1 : 1;
  }
}

// The reverse of decodeUtf8(), choosing the length by the code point's range: 0x20AC becomes E2 82
// AC.
void appendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Line breaks and other controls need no glyph.
bool needsGlyph(uint32_t cp) { return cp >= 0x20 && cp != 0x7F; }

uint8_t alphaAt(const SDL_Surface* s, int x, int y) {
  // Rows are stepped in bytes by the pitch, which may be larger than four times the width.
  const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
  return static_cast<uint8_t>(pixel >> 24);
}

}  // namespace

// Works on a view so that get() and prepare() can look up a text without copying it into a
// std::string. A style field missing here would cost only extra collisions, since KeyEqual
// compares the whole style.
size_t TextCache::KeyHash::operator()(const KeyView& k) const {
  size_t h = std::hash<std::string_view>{}(k.text);
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(static_cast<size_t>(k.style.pixelSize));
  mix(static_cast<size_t>(k.style.bold));
  mix(static_cast<size_t>(k.style.outline));
  mix(static_cast<size_t>(k.style.wrapWidth));
  mix(static_cast<size_t>(k.style.align));
  return h;
}

TextCache::TextCache(std::string regularFontPath, std::string boldFontPath, size_t capacity,
                     std::string fallbackFontPath)
    : paths_{std::move(regularFontPath), std::move(boldFontPath), fallbackFontPath, fallbackFontPath},
      capacity_(std::max<size_t>(capacity, 1)) {
  // Both fallback faces share one path, so without it both are switched off and font() does not
  // try to open them.
  fontOk_[kFallback] = fontOk_[kFallbackBold] = !paths_[kFallback].empty();
  // The library is opened here unless something opened it earlier (TtfApi::get() says why not).
  ttf_ = TtfApi::get();
  // ttfReady_ stays false on this and the next early return; font() then gives nullptr and texts
  // come out with texture 0.
  if (ttf_ == nullptr) return;
  if (ttf_->TTF_Init() != 0) {
    Log::error(std::string("[render] SDL_ttf did not start, texts will not draw: ") + TTF_GetError());
    return;
  }
  ttfReady_ = true;
  // A wrong path is reported at start, not at the first label; the fonts themselves open at the
  // sizes the texts use, when they are first drawn.
  for (int i = kRegular; i <= kBold; ++i) {
    if (std::FILE* f = std::fopen(paths_[i].c_str(), "rb")) {
      std::fclose(f);
    } else {
      Log::error("[render] font '" + paths_[i] + "' cannot be read; texts in it will not draw");
      fontOk_[i] = false;
    }
  }
  entries_.reserve(capacity_ + 1);
}

void TextCache::loadLibrary() { TtfApi::get(); }

TextCache::~TextCache() {
  for (auto& [key, entry] : entries_) {
    if (entry.texture.texture != 0) gl::DeleteTextures(1, &entry.texture.texture);
  }
  // Fonts have to be closed before TTF_Quit() shuts the library down. The map holds fonts only if
  // the library started, so ttf_ is valid inside the loop.
  for (auto& [key, f] : fonts_) {
    if (f != nullptr) ttf_->TTF_CloseFont(f);
  }
  if (ttfReady_) ttf_->TTF_Quit();
}

// Opens each combination of face, size and outline once and keeps it until the destructor. The
// outline is a setting of the font object, so fill and stroke use separate ones. A failure at one
// size disables the face for all later sizes not opened yet or looked up again, which also limits
// the log to one line.
TTF_Font* TextCache::font(int face, int pixelSize, int outline) {
  if (!ttfReady_ || !fontOk_[face]) return nullptr;
  const auto key = std::make_tuple(face, pixelSize, outline);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = ttf_->TTF_OpenFont(paths_[face].c_str(), pixelSize);
  if (f == nullptr) {
    const std::string line = "[render] font '" + paths_[face] + "' does not open: " + TTF_GetError();
    if (face >= kFallback) {
      Log::warning(line + "; characters the main fonts lack show as '?'");
      fontOk_[kFallback] = fontOk_[kFallbackBold] = false;
    } else {
      Log::error(line);
      fontOk_[face] = false;
    }
    return nullptr;
  }
  ttf_->TTF_SetFontOutline(f, outline);
  if (face == kFallbackBold) ttf_->TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  fonts_.emplace(key, f);
  return f;
}

// The returned reference survives later insertions, because unordered_map does not move its
// elements, but ends when endFrame() drops the entry.
const TextTexture& TextCache::get(std::string_view text, const TextStyle& style) {
  auto it = entries_.find(KeyView{text, style});
  if (it == entries_.end()) {
    Entry entry;
    const glm::ivec2 size = rasterize(text, style);
    // A text that fails is still stored, with texture 0, so it is neither rasterized nor logged
    // again on each frame.
    if (size.x > 0) entry.texture = upload(text, size, pixels_);
    it = entries_.emplace(Key{std::string(text), style}, std::move(entry)).first;
  } else if (!it->second.pending.empty()) {
    Entry& entry = it->second;
    entry.texture = upload(text, entry.texture.size, entry.pending);
    // Frees the pixels even if the upload was refused, so an oversized text is not retried.
    entry.pending = {};
  }
  it->second.lastUsed = frame_;
  return it->second.texture;
}

void TextCache::prepare(std::string_view text, const TextStyle& style) {
  if (entries_.find(KeyView{text, style}) != entries_.end()) return;
  Entry entry;
  entry.texture.size = rasterize(text, style);
  // A copy is needed, because the next rasterization overwrites pixels_.
  if (entry.texture.size.x > 0) entry.pending = pixels_;
  // Not drawn yet: the first get() marks it used.
  entry.lastUsed = frame_ > 0 ? frame_ - 1 : 0;
  entries_.emplace(Key{std::string(text), style}, std::move(entry));
}

// The size limit is checked here and not in rasterize(), because asking GL for it needs a context
// and prepare() may run without one.
TextTexture TextCache::upload(std::string_view text, glm::ivec2 size, const std::vector<uint8_t>& pixels) {
  GLint maxSize = 0;
  gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (size.x > maxSize || size.y > maxSize) {
    Log::error("[render] text '" + std::string(text.substr(0, 40)) + "' is " + std::to_string(size.x) + "x" +
               std::to_string(size.y) + " pixels, larger than the GL limit " + std::to_string(maxSize));
    return {};
  }
  TextTexture result;
  result.texture = uploadRgbaTexture(size.x, size.y, pixels.data());
  result.size = size;
  return result;
}

// Picks one face for the whole text, counting each occurrence of a missing character. If the main
// font lacks 3, a fallback lacking 2 wins, while one lacking 3 does not. When the main font does
// not open, nothing counts as missing and the text stays with it, so it draws nothing.
int TextCache::chooseFace(std::string_view text, bool bold, int pixelSize) {
  const int main = bold ? kBold : kRegular;
  decodeUtf8(text, codepoints_);
  TTF_Font* f = font(main, pixelSize, 0);
  int missing = 0;
  for (uint32_t cp : codepoints_) missing += f && needsGlyph(cp) && !ttf_->TTF_GlyphIsProvided32(f, cp) ? 1 : 0;
  int face = main;
  if (missing > 0) {
    const int fallback = bold ? kFallbackBold : kFallback;
    if (TTF_Font* fb = font(fallback, pixelSize, 0)) {
      int fallbackMissing = 0;
      for (uint32_t cp : codepoints_) fallbackMissing += needsGlyph(cp) && !ttf_->TTF_GlyphIsProvided32(fb, cp) ? 1 : 0;
      if (fallbackMissing < missing) {
        face = fallback;
        f = fb;
      }
    }
  }
  scratch_.clear();
  // f is the chosen font by now, so only characters that this one lacks turn into '?'. Control
  // characters pass through, which keeps the line breaks.
  for (uint32_t cp : codepoints_) appendUtf8(f && needsGlyph(cp) && !ttf_->TTF_GlyphIsProvided32(f, cp) ? '?' : cp, scratch_);
  return face;
}

glm::ivec2 TextCache::rasterize(std::string_view text, const TextStyle& style) {
  if (text.empty()) return {0, 0};
  const int size = clampedSize(style);
  const int outline = clampedOutline(style);
  const int face = chooseFace(text, style.bold, size);
  // chooseFace() filled scratch_ and has normally opened this font already, so this is a map
  // lookup.
  TTF_Font* fill = font(face, size, 0);
  TTF_Font* stroke = outline > 0 ? font(face, size, outline) : nullptr;
  if (fill == nullptr || (outline > 0 && stroke == nullptr)) return {0, 0};

  ++rasterizations_;
  SDL_Surface* fillSurface = renderWhite(*ttf_, fill, scratch_.c_str(), style, style.wrapWidth);
  // Outlined lines are wider by the outline on both sides, so the wrap width grows alike to keep
  // the line breaks together: 200 with outline 3 becomes 206. A width of 0 has to stay 0, or
  // wrapping would be switched on.
  SDL_Surface* strokeSurface =
      stroke != nullptr ? renderWhite(*ttf_, stroke, scratch_.c_str(), style, style.wrapWidth > 0 ? style.wrapWidth + 2 * outline : 0)
                        : nullptr;
  glm::ivec2 result{0, 0};
  if (fillSurface == nullptr || (stroke != nullptr && strokeSurface == nullptr)) {
    Log::error("[render] text '" + scratch_ + "' does not rasterize: " + TTF_GetError());
  } else {
    // The outline glyphs are `outline` pixels larger on every side than the fill glyphs.
    const int offset = strokeSurface != nullptr ? outline : 0;
    // The texture must hold both the stroke and the shifted fill, whichever reaches further. A 100
    // x 30 fill with outline 3 needs at least 106 x 36.
    const int w = strokeSurface != nullptr ? std::max(strokeSurface->w, fillSurface->w + 2 * offset) : fillSurface->w;
    const int h = strokeSurface != nullptr ? std::max(strokeSurface->h, fillSurface->h + 2 * offset) : fillSurface->h;
    // Clears what the last text left, so pixels that neither surface covers stay transparent.
    pixels_.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    SDL_LockSurface(fillSurface);
    for (int y = 0; y < fillSurface->h; ++y) {
      for (int x = 0; x < fillSurface->w; ++x) {
        const size_t at = (static_cast<size_t>(y + offset) * static_cast<size_t>(w) + static_cast<size_t>(x + offset)) * 4;
        pixels_[at] = alphaAt(fillSurface, x, y);
        pixels_[at + 3] = pixels_[at];
      }
    }
    SDL_UnlockSurface(fillSurface);
    if (strokeSurface != nullptr) {
      SDL_LockSurface(strokeSurface);
      for (int y = 0; y < strokeSurface->h; ++y) {
        for (int x = 0; x < strokeSurface->w; ++x) {
          const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
          pixels_[at + 1] = alphaAt(strokeSurface, x, y);
          // Alpha ends up as the larger of the two coverages, which relies on the fill loop having
          // run first.
          pixels_[at + 3] = std::max(pixels_[at + 3], pixels_[at + 1]);
        }
      }
      SDL_UnlockSurface(strokeSurface);
    }
    result = {w, h};
  }
  // Both are released on failure too, when one may exist without the other.
  if (fillSurface != nullptr) SDL_FreeSurface(fillSurface);
  if (strokeSurface != nullptr) SDL_FreeSurface(strokeSurface);
  return result;
}

// Each removal scans all entries for the oldest, so the cost appears only when the cache is over
// capacity. Two entries too many mean two scans.
void TextCache::endFrame() {
  while (entries_.size() > capacity_) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (oldest == entries_.end() || it->second.lastUsed < oldest->second.lastUsed) oldest = it;
    }
    // lastUsed never exceeds frame_, so if the oldest entry is from this frame, the rest are as
    // well. The cache may then stay above capacity until a later frame.
    if (oldest->second.lastUsed == frame_) break;  // everything held was drawn this frame
    if (oldest->second.texture.texture != 0) gl::DeleteTextures(1, &oldest->second.texture.texture);
    entries_.erase(oldest);
  }
  ++frame_;
}

}  // namespace engine
