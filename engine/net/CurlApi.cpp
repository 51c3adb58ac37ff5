/*
 * Loads libcurl on the first call and fills a table of its functions, which later callers share.
 * The outcome is settled once per process: a failure that was logged is not retried, and later
 * calls get null as well.
 */
#include "engine/net/CurlApi.h"

#include <mutex>

#include "engine/core/Log.h"
#include "engine/platform/SharedLibrary.h"

namespace engine {

const CurlApi* CurlApi::get() {
  static std::once_flag once;
  static CurlApi api;
  static const CurlApi* ready = nullptr;
  std::call_once(once, [] {
    const SharedLibrary library = SharedLibrary::open({"libcurl.so.4", "libcurl.so"});
    if (!library.loaded()) {
      Log::error("[HTTP] cannot open libcurl (" + library.error() + "); every request will fail");
      return;
    }
#define SNIPDROP_CURL_RESOLVE(fn)                                                                           \
  if (!library.bind(api.fn, #fn)) {                                                                         \
    Log::error("[HTTP] " + library.name() + " has no " #fn "; every request will fail");                    \
    return;                                                                                                 \
  }
    SNIPDROP_CURL_FUNCTIONS(SNIPDROP_CURL_RESOLVE)
#undef SNIPDROP_CURL_RESOLVE
    if (api.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      Log::error("[HTTP] curl_global_init failed; every request will fail");
      return;
    }
    // Set last, so an early return above leaves it null and no caller sees a partly bound table.
    ready = &api;
  });
  return ready;
}

}  // namespace engine
