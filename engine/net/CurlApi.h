#pragma once

// The calls go through function pointers, which curl's type-checking macros would bypass.
#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK
#endif
#include <curl/curl.h>

namespace engine {

// The part of libcurl the HTTP client calls.
#define SNIPDROP_CURL_FUNCTIONS(X)                                                                          \
  X(curl_global_init) X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_setopt) X(curl_easy_getinfo)      \
  X(curl_easy_strerror) X(curl_slist_append) X(curl_slist_free_all) X(curl_multi_init) X(curl_multi_cleanup) \
  X(curl_multi_add_handle) X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_poll)              \
  X(curl_multi_info_read)

/// libcurl's entry points, from the library opened at the first request (not at program load:
/// curl and its TLS, compression and name libraries are some thirty objects the first frame does
/// not need).
struct CurlApi {
#define SNIPDROP_CURL_POINTER(fn) decltype(&::fn) fn = nullptr;
  SNIPDROP_CURL_FUNCTIONS(SNIPDROP_CURL_POINTER)
#undef SNIPDROP_CURL_POINTER

  /// Opened and initialised once per process; null, after one error line naming the library or
  /// the missing function, when that fails.
  static const CurlApi* get();
};

}  // namespace engine
