/*
 * Opens the OpenAL library on the first request and fills one process-wide table of its functions,
 * which openAl() then hands to the audio code.
 */
#include "engine/audio/AlApi.h"

#include <cassert>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/platform/SharedLibrary.h"

namespace engine {

const AlApi* AlApi::get() {
  static std::once_flag once;
  static AlApi api;
  static const AlApi* ready = nullptr;
  // A failed attempt also uses up the once_flag, so later calls return null without trying or
  // logging again. ready is set after the last bind, which keeps a half-filled table from being
  // handed out.
  std::call_once(once, [] {
    const SharedLibrary library = SharedLibrary::open({"libopenal.so.1", "libopenal.so"});
    if (!library.loaded()) {
      Log::error("AudioDevice: cannot open OpenAL (" + library.error() + ")");
      return;
    }
#define SNIPDROP_AL_RESOLVE(fn)                                                                             \
  if (!library.bind(api.fn, #fn)) {                                                                         \
    Log::error("AudioDevice: " + library.name() + " has no " #fn);                                          \
    return;                                                                                                 \
  }
    SNIPDROP_AL_FUNCTIONS(SNIPDROP_AL_RESOLVE)
#undef SNIPDROP_AL_RESOLVE
    ready = &api;
  });
  return ready;
}

const AlApi& openAl() {
  const AlApi* api = AlApi::get();
  assert(api && "OpenAL called with no device open");
  return *api;
}

}  // namespace engine
