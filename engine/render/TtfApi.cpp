/*
 * Fills a table of SDL_ttf function pointers from a shared library opened at run time, and shares
 * one such table across the process.
 */
#include "engine/render/TtfApi.h"

#include "engine/core/Log.h"
#include "engine/platform/SharedLibrary.h"

namespace engine {

std::unique_ptr<TtfApi> TtfApi::open(std::initializer_list<const char*> names) {
  const SharedLibrary library = SharedLibrary::open(names);
  if (!library.loaded()) {
    Log::error("[render] cannot open SDL_ttf (" + library.error() + "); texts will not draw");
    return nullptr;
  }
  auto api = std::make_unique<TtfApi>();
#define SNIPDROP_TTF_RESOLVE(fn)                                                                            \
  if (!library.bind(api->fn, #fn)) {                                                                         \
    Log::error("[render] " + library.name() + " has no " #fn "; texts will not draw");                      \
    return nullptr;                                                                                          \
  }
  // One missing function fails the whole table, so code that holds a TtfApi can call its pointers
  // without checking each.
  SNIPDROP_TTF_FUNCTIONS(SNIPDROP_TTF_RESOLVE)
#undef SNIPDROP_TTF_RESOLVE
  return api;
}

// A failed open stays in the static as null, so later calls return null at once, with no retry and
// no second error line.
const TtfApi* TtfApi::get() {
  // A function-local static: the first caller opens it, any others wait for that.
  static const std::unique_ptr<TtfApi> api = open({"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"});
  return api.get();
}

}  // namespace engine
