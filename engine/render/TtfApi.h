#pragma once

// Internal to engine/render: SDL_ttf's entry points, from the library opened by the first text
// cache (or by TtfApi::get() on a thread that has time for it) rather than at program load, which
// would map SDL_ttf with FreeType, HarfBuzz, GLib and their libraries before the window opens.

#include <SDL_ttf.h>

#include <initializer_list>
#include <memory>

namespace engine {

#define SNIPDROP_TTF_FUNCTIONS(X)                                                                           \
  X(TTF_Init) X(TTF_Quit) X(TTF_OpenFont) X(TTF_CloseFont) X(TTF_SetFontOutline) X(TTF_SetFontStyle)         \
  X(TTF_SetFontWrappedAlign) X(TTF_GlyphIsProvided32) X(TTF_RenderUTF8_Blended_Wrapped)

struct TtfApi {
#define SNIPDROP_TTF_POINTER(fn) decltype(&::fn) fn = nullptr;
  SNIPDROP_TTF_FUNCTIONS(SNIPDROP_TTF_POINTER)
#undef SNIPDROP_TTF_POINTER

  /// From the first of `names` that opens; null, after one error line naming the library or the
  /// missing function, when none does or it lacks an entry point.
  static std::unique_ptr<TtfApi> open(std::initializer_list<const char*> names);
  /// The process's, opened once (any thread; the first caller pays for the loading); null when
  /// it cannot be (texts then draw nothing).
  static const TtfApi* get();
};

}  // namespace engine
