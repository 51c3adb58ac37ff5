// Child process of the durability tests. It writes values through SqlitePrefsStore, reports on
// stdout after each setter has returned, then blocks on stdin until the test kills it with SIGKILL.
// It never closes the store: a clean close would checkpoint the log and hide what is being tested.
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/SqlitePrefsStore.h"

namespace {

bool writeAll(const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

[[noreturn]] void waitForKill() {
  char c;
  while (::read(STDIN_FILENO, &c, 1) > 0) {
  }
  // The test closed stdin instead of killing us: leave without running any destructor.
  ::_exit(4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  engine::Log::setConsoleLevel(engine::LogLevel::Warning);
  static engine::SqlitePrefsStore* store = new engine::SqlitePrefsStore(argv[1]);  // never destroyed
  if (!store->persistent()) return 3;

  if (std::strcmp(argv[2], "batch") == 0) {
    for (int i = 0; i < 100; ++i) store->setInt(std::string("k").append(std::to_string(i)), i * 7);
    store->setFloat("volume", 0.625f);
    store->setString("PSEUDO1", "written before the kill");
    store->setString("kind", "now a string");
    store->deleteKey("gone");
    if (!writeAll("R", 1)) ::_exit(5);
  } else if (std::strcmp(argv[2], "counter") == 0) {
    // Runs until killed; the bound only stops a child whose test died.
    for (int i = 1; i < 10000000; ++i) {
      if (!store->setInt("counter", i)) ::_exit(6);
      if (!writeAll(&i, sizeof i)) ::_exit(7);
    }
  } else {
    return 2;
  }
  waitForKill();
}
