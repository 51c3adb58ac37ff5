#pragma once

#include <cstdint>

/// Number of global operator new calls so far. This file's .cpp replaces operator new for the
/// whole executable; it is kept in its own translation unit so the compiler never sees a
/// replacement new inlined next to a replacement delete.
uint64_t allocationCount();
