// Preloaded into a program drawing on llvmpipe (see first_draws.sh): logs to stderr each piece
// of code the driver generates with LLVM, by the name the driver gives it, and how long making
// it executable took ("setup_variant_N": a triangle set-up, "fs_variant_*": a fragment shader,
// "draw_llvm_vs_variant": a vertex shader), and the time of each optimisation run (code the
// driver compiles itself, not loaded from its disk cache).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <stdio.h>
#include <time.h>

typedef void* Ref;
const char* LLVMGetValueName2(Ref value, size_t* length);

static double nowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

int LLVMRunPassManager(Ref passes, Ref module) {
  static int (*real)(Ref, Ref);
  if (!real) real = (int (*)(Ref, Ref))dlsym(RTLD_NEXT, "LLVMRunPassManager");
  const double start = nowMs();
  const int result = real(passes, module);
  fprintf(stderr, "[llvm] optimised %.2f ms\n", nowMs() - start);
  return result;
}

Ref LLVMRunPasses(Ref module, const char* passes, Ref machine, Ref options) {
  static Ref (*real)(Ref, const char*, Ref, Ref);
  if (!real) real = (Ref(*)(Ref, const char*, Ref, Ref))dlsym(RTLD_NEXT, "LLVMRunPasses");
  const double start = nowMs();
  Ref result = real(module, passes, machine, options);
  fprintf(stderr, "[llvm] optimised %.2f ms\n", nowMs() - start);
  return result;
}

Ref LLVMGetPointerToGlobal(Ref engine, Ref global) {
  static Ref (*real)(Ref, Ref);
  if (!real) real = (Ref(*)(Ref, Ref))dlsym(RTLD_NEXT, "LLVMGetPointerToGlobal");
  const double start = nowMs();
  Ref result = real(engine, global);
  size_t length = 0;
  fprintf(stderr, "[llvm] code %s %.2f ms\n", LLVMGetValueName2(global, &length), nowMs() - start);
  return result;
}
