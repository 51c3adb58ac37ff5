// The store's value decoding: rows of any kind, storage class and bytes in a prefs.db of ours
// (or, for input that starts with SQLite's header, the bytes as the whole file), opened by the
// store; then every value read back with every accessor, and string values decoded as the JSON
// objects the game keeps in them.

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/assets/JsonText.h"
#include "engine/prefs/PrefsValue.h"
#include "engine/prefs/SqlitePrefsStore.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  snipdrop::fuzz::QuietLog quiet;
  fs::path path;
  Folder() : path(snipdrop::fuzz::scratchFolder("prefs")) {}
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Reads the input front to back; past its end, zeros.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  std::string bytes(size_t n) {
    n = std::min(n, size - std::min(at, size));
    std::string out(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return out;
  }
  bool done() const { return at >= size; }
};

// A store file made by the store itself, then the fuzzed rows written straight into its table.
void writeRows(const fs::path& db, Reader& in) {
  { engine::SqlitePrefsStore store(db.parent_path().string()); }
  sqlite3* raw = nullptr;
  if (sqlite3_open(db.c_str(), &raw) != SQLITE_OK) {
    sqlite3_close(raw);
    return;
  }
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(raw, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
  for (int row = 0; row < 64 && !in.done() && insert; ++row) {
    const std::string key = in.bytes(in.byte() % 24);
    const int kind = static_cast<int8_t>(in.byte());
    const uint8_t storage = in.byte() % 5;
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, kind % 4);
    const std::string payload = in.bytes(in.byte());
    switch (storage) {
      case 0: {
        sqlite3_int64 v = 0;
        std::memcpy(&v, payload.data(), std::min(payload.size(), sizeof v));
        sqlite3_bind_int64(insert, 3, v);
        break;
      }
      case 1: {
        double v = 0;
        std::memcpy(&v, payload.data(), std::min(payload.size(), sizeof v));
        sqlite3_bind_double(insert, 3, v);
        break;
      }
      case 2: sqlite3_bind_text(insert, 3, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT); break;
      case 3: sqlite3_bind_blob(insert, 3, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT); break;
      default: sqlite3_bind_null(insert, 3); break;
    }
    sqlite3_step(insert);
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  const fs::path db = folder.path / engine::SqlitePrefsStore::kFileName;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder.path, ec)) fs::remove_all(entry.path(), ec);

  static constexpr char kHeader[] = "SQLite format 3";
  Reader in{data, size};
  if (size >= sizeof kHeader && std::memcmp(data, kHeader, sizeof kHeader) == 0) {
    std::ofstream(db, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  } else {
    writeRows(db, in);
  }

  engine::SqlitePrefsStore store(folder.path.string());
  for (const engine::PrefsEntry& e : store.entries()) {
    (void)engine::formatPrefsValue(e.value);
    (void)store.getInt(e.key, 1);
    (void)store.getFloat(e.key, 1.0f);
    const std::string text = store.getString(e.key, "{}");
    std::string error;
    (void)engine::parseJsonAs<std::map<std::string, int>>(text, error);
    (void)engine::parseJsonAs<std::vector<float>>(text, error);
  }
  // A write and a read back: what was decoded can be stored again.
  if (!store.entries().empty()) {
    const engine::PrefsEntry first = store.entries().front();
    store.setString(first.key, engine::formatPrefsValue(first.value));
  }
  return 0;
}
