/*
 * Tries library names in order with dlopen and keeps the first handle obtained, through which
 * symbols are later looked up.
 */
#include "engine/platform/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary SharedLibrary::open(std::initializer_list<const char*> names) {
  SharedLibrary library;
  for (const char* name : names) {
    if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
      library.handle_ = handle;
      library.name_ = name;
      library.error_.clear();
      return library;
    }
    // dlerror() clears the pending message as it returns it, so it is read once, straight after
    // the failure.
    const char* why = dlerror();
    if (!library.name_.empty()) library.name_ += ", ";
    library.name_ += name;
    library.error_ = why ? why : "cannot be opened";
  }
  return library;
}

void* SharedLibrary::symbol(const char* symbol) const { return handle_ ? dlsym(handle_, symbol) : nullptr; }

}  // namespace engine
