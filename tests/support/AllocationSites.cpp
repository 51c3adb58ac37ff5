#include "tests/support/AllocationSites.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <string_view>

#include "tests/support/AllocationCounter.h"

namespace {

void* gTraces[AllocationSites::kMaxTraces][AllocationSites::kDepth];
int gDepths[AllocationSites::kMaxTraces];
int gCount = 0;

void record(std::size_t) {
  if (gCount >= AllocationSites::kMaxTraces) return;
  gDepths[gCount] = backtrace(gTraces[gCount], AllocationSites::kDepth);
  ++gCount;
}

/// "binary(_ZN3Foo3barEv+0x12) [0x...]" -> "Foo::bar()"; the raw line when it has no name.
std::string functionName(const char* line) {
  std::string_view s(line);
  const size_t open = s.find('(');
  const size_t plus = s.find('+', open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || plus == std::string_view::npos || plus == open + 1) return std::string(s);
  const std::string mangled(s.substr(open + 1, plus - open - 1));
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  std::string out = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return out;
}

/// Library frames (containers, strings, json) and frames without a name: left out of a chain.
bool isLibrary(const std::string& name) {
  static constexpr std::string_view kPrefixes[] = {"std::", "__gnu_cxx::", "nlohmann::", "void std::", "void nlohmann::",
                                                   "operator new", "btAligned", "engine::bullet_allocator::"};
  for (std::string_view k : kPrefixes) {
    if (name.rfind(k, 0) == 0) return true;
  }
  return name.find('(') == std::string::npos || name.rfind("./", 0) == 0 || name.rfind("/", 0) == 0;
}

}  // namespace

AllocationSites::AllocationSites() {
  void* warm[2];
  backtrace(warm, 2);  // its first call loads the unwinder, which allocates
  gCount = 0;
  setAllocationHook(record);
}

AllocationSites::~AllocationSites() { setAllocationHook(nullptr); }

void AllocationSites::clear() { gCount = 0; }

std::map<std::string, int> AllocationSites::take(int frames) {
  const int n = gCount;
  setAllocationHook(nullptr);
  std::map<std::string, int> out;
  for (int i = 0; i < n; ++i) {
    char** lines = backtrace_symbols(gTraces[i], gDepths[i]);
    if (!lines) continue;
    // Everything up to the last operator new is the counter and this recorder.
    int first = 0;
    for (int f = 0; f < gDepths[i]; ++f) {
      if (functionName(lines[f]).rfind("operator new", 0) == 0) first = f + 1;
    }
    std::string chain;
    int kept = 0;
    for (int f = first; f < gDepths[i] && kept < frames; ++f) {
      std::string name = functionName(lines[f]);
      if (isLibrary(name)) continue;
      const size_t paren = name.find('(');
      if (paren != std::string::npos) name.resize(paren);  // the name says enough; arguments are long
      chain += (kept ? " <- " : "") + name;
      ++kept;
    }
    std::free(lines);
    ++out[chain];
  }
  gCount = 0;
  setAllocationHook(record);
  return out;
}
