#include "tests/support/AllocationSites.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <string_view>
#include <unordered_map>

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

/// "engine::Foo& ns::Bar<int>::baz<T>(args) const" -> "ns::Bar::baz": the qualified name
/// without return type, template arguments or parameters.
std::string shortName(std::string name) {
  for (size_t at; (at = name.find("(anonymous namespace)::")) != std::string::npos;) name.erase(at, 23);
  std::string out;
  int depth = 0;
  for (char c : name) {
    if (c == '<') ++depth;
    else if (c == '>') depth = depth > 0 ? depth - 1 : 0;
    else if (depth == 0 && c == '(') break;
    else if (depth == 0) out += c;
  }
  const size_t space = out.find_last_of(' ');
  return space == std::string::npos ? out : out.substr(space + 1);
}

/// Library frames (containers, strings, json, invoke helpers) and frames without a name: left
/// out of a chain.
bool isLibrary(const std::string& line, const std::string& name) {
  if (line.rfind("./", 0) == 0 || line.rfind("/", 0) == 0 || line.find(" [0x") != std::string::npos) return true;
  static constexpr std::string_view kPrefixes[] = {"std::", "__gnu_cxx::", "nlohmann::", "operator new",
                                                   "btAligned", "engine::bullet_allocator::"};
  for (std::string_view k : kPrefixes) {
    if (name.rfind(k, 0) == 0) return true;
  }
  return name.empty() || name == "decltype" || name.find("::") == std::string::npos;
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

namespace {

/// What a return address stands for in a chain, worked out once per address.
struct Frame {
  bool allocator = false;  ///< operator new: the frames up to it are the counter's
  bool library = false;
  std::string name;
};

const Frame& frameAt(void* address) {
  static std::unordered_map<void*, Frame> cache;
  auto [it, fresh] = cache.try_emplace(address);
  if (fresh) {
    char** line = backtrace_symbols(&address, 1);
    const std::string full = line ? functionName(line[0]) : std::string();
    std::free(line);
    it->second.allocator = full.rfind("operator new", 0) == 0;
    it->second.name = shortName(full);
    it->second.library = isLibrary(full, it->second.name);
  }
  return it->second;
}

}  // namespace

std::map<std::string, int> AllocationSites::take(int frames) {
  const int n = gCount;
  setAllocationHook(nullptr);
  std::map<std::string, int> out;
  for (int i = 0; i < n; ++i) {
    // Everything up to the last operator new is the counter and this recorder.
    int first = 0;
    for (int f = 0; f < gDepths[i]; ++f) {
      if (frameAt(gTraces[i][f]).allocator) first = f + 1;
    }
    std::string chain;
    int kept = 0;
    for (int f = first; f < gDepths[i] && kept < frames; ++f) {
      const Frame& frame = frameAt(gTraces[i][f]);
      if (frame.library) continue;
      chain += (kept ? " <- " : "") + frame.name;
      ++kept;
    }
    ++out[chain];
  }
  gCount = 0;
  setAllocationHook(record);
  return out;
}
