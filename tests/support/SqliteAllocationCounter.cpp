/*
 * Counts SQLite's mallocs and reallocs by putting two wrappers in front of its own allocator,
 * which still does the work.
 */
#include "tests/support/SqliteAllocationCounter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <sqlite3.h>

namespace {

std::atomic<uint64_t> gSqlite{0};
sqlite3_mem_methods gSystem{};

void* sqliteMalloc(int size) {
  gSqlite.fetch_add(1, std::memory_order_relaxed);
  return gSystem.xMalloc(size);
}
void* sqliteRealloc(void* p, int size) {
  gSqlite.fetch_add(1, std::memory_order_relaxed);
  return gSystem.xRealloc(p, size);
}

}  // namespace

void countSqliteAllocations() {
  // SQLite accepts this only before it is initialised. The original methods must be fetched first,
  // because the wrappers call through gSystem.
  if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &gSystem) != SQLITE_OK) {
    std::fprintf(stderr, "SQLite allocations not counted: SQLite is already in use\n");
    return;
  }
  sqlite3_mem_methods counted = gSystem;
  counted.xMalloc = sqliteMalloc;
  counted.xRealloc = sqliteRealloc;
  if (sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) != SQLITE_OK) {
    std::fprintf(stderr, "SQLite allocations not counted: SQLite is already in use\n");
  }
}

uint64_t sqliteAllocationCount() { return gSqlite.load(std::memory_order_relaxed); }
