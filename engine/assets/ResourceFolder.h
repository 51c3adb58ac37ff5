#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class ComponentRegistry;
class Prefab;
struct TextAsset;

/// The game's packaged resources: one root folder (assets/), read by resource path without
/// extension ("Maps/Map0", "Sounds/Effects/cut"). Each resource type has a loader and the file
/// extensions it reads; TextAsset (.json, .txt) and Prefab (.json) are built in, other modules
/// register theirs. Paths never leave the root: absolute paths, ".." and symlinks that resolve
/// outside it are refused. Loaded resources are cached by (type, path) until unloadUnused().
class ResourceFolder {
 public:
  /// Default cap on the size of one resource file.
  static constexpr std::uintmax_t kDefaultMaxFileBytes = 8u << 20;
  /// Longest chain of prefabs inside prefabs.
  static constexpr int kMaxPrefabNesting = 16;

  template <class T>
  using Loader = std::function<std::shared_ptr<T>(const std::filesystem::path& file)>;

  /// Prefabs load with the component types of `components`, which must outlive this folder.
  explicit ResourceFolder(const ComponentRegistry& components);
  ResourceFolder(const std::filesystem::path& root, const ComponentRegistry& components);
  ~ResourceFolder();
  ResourceFolder(const ResourceFolder&) = delete;
  ResourceFolder& operator=(const ResourceFolder&) = delete;

  /// Uses `root` from now on and empties the cache. False (one error line) when it is not a
  /// readable folder; loads then find nothing.
  bool setRoot(const std::filesystem::path& root);
  /// The canonical root, empty when none is set.
  const std::filesystem::path& root() const { return root_; }
  const ComponentRegistry& components() const { return components_; }

  /// Registers (or replaces) the loader of T. The loader gets an existing regular file under
  /// the root that is at most `maxBytes` long, and returns null after logging one line that
  /// names the file when it cannot read it. Extensions are tried in the order given. A loader
  /// that reads only its file (no GL, no state of its own or of this folder) may say `anyThread`,
  /// which lets preloadAll run it on a helper thread.
  template <class T>
  void registerLoader(std::initializer_list<std::string> extensions, Loader<T> loader,
                      std::uintmax_t maxBytes = kDefaultMaxFileBytes, bool anyThread = false) {
    registerErased(std::type_index(typeid(T)), typeid(T), extensions,
                   [fn = std::move(loader)](const std::filesystem::path& file) -> std::shared_ptr<void> {
                     return fn(file);
                   },
                   maxBytes, anyThread);
  }

  /// The resource of type T at `path`, from the cache when it was loaded before. Null when there
  /// is none (no log line), or when its file is broken or the path is refused (one line).
  template <class T>
  std::shared_ptr<T> load(std::string_view path) {
    return std::static_pointer_cast<T>(loadErased(std::type_index(typeid(T)), path));
  }

  /// Whether a file for a resource of type T exists at `path` (it may still fail to load).
  template <class T>
  bool contains(std::string_view path) const {
    return !locate(std::type_index(typeid(T)), path).file.empty();
  }

  /// Every resource of type T in `folder` and its subfolders, as (name, resource), ordered by
  /// path. Each path loads as load<T> would (one file per path, the first extension found);
  /// names are file stems, so two subfolders can yield the same name. Broken files are left out.
  template <class T>
  std::vector<std::pair<std::string, std::shared_ptr<T>>> loadAll(std::string_view folder) {
    std::vector<std::pair<std::string, std::shared_ptr<T>>> out;
    for (auto& [name, r] : loadAllErased(std::type_index(typeid(T)), folder)) {
      out.emplace_back(std::move(name), std::static_pointer_cast<T>(std::move(r)));
    }
    return out;
  }

  /// Starts loading every resource of T in `folder` (the paths loadAll would give) on a helper
  /// thread, so that the work overlaps whatever the caller does next (building the scene). A later
  /// load or loadAll of those paths waits for that one file if it is not done yet and then serves
  /// it as if it had loaded it there (a broken file gives null; its error line is logged by the
  /// helper, when it reads the file). Only for loaders registered `anyThread`
  /// (otherwise one error line and nothing starts). Returns how many files were started.
  template <class T>
  size_t preloadAll(std::string_view folder) {
    return preloadAllErased(std::type_index(typeid(T)), folder);
  }
  /// Resources started by preloadAll and not yet asked for.
  size_t pendingPreloads() const { return preloaded_.size(); }

  /// A numbered series: `path` + startIndex, `path` + (startIndex + 1), ... up to the first
  /// number for which nothing loads (so 0, 1, 2, 4 yields three).
  template <class T>
  std::vector<std::shared_ptr<T>> loadSeries(std::string_view path, int startIndex = 0) {
    std::vector<std::shared_ptr<T>> out;
    for (long long i = startIndex;; ++i) {
      std::shared_ptr<T> r = load<T>(std::string(path) + std::to_string(i));
      if (!r) break;
      out.push_back(std::move(r));
    }
    return out;
  }

  /// Drops cached resources that nobody else holds. Returns how many were dropped.
  size_t unloadUnused();
  size_t cachedCount() const { return cache_.size(); }

 private:
  struct LoaderEntry {
    std::string typeName;
    std::vector<std::string> extensions;
    std::function<std::shared_ptr<void>(const std::filesystem::path&)> load;
    std::uintmax_t maxBytes = kDefaultMaxFileBytes;
    bool anyThread = false;
  };
  using CacheKey = std::pair<std::type_index, std::string>;

  void registerErased(std::type_index type, const std::type_info& info, std::initializer_list<std::string> extensions,
                      std::function<std::shared_ptr<void>(const std::filesystem::path&)> load,
                      std::uintmax_t maxBytes, bool anyThread);
  std::shared_ptr<void> loadErased(std::type_index type, std::string_view path);
  size_t preloadAllErased(std::type_index type, std::string_view folder);
  /// The resource paths of `type` in `folder`, sorted; empty (with one error line where it is
  /// refused) when there are none.
  std::vector<std::string> listPaths(std::type_index type, std::string_view folder) const;
  /// Runs the loader on a file that exists, checking its size first.
  static std::shared_ptr<void> runLoader(const LoaderEntry& loader, const std::filesystem::path& file,
                                         const std::string& label);
  /// Waits for the preloads of `type` (all types when null) and forgets their results.
  void dropPreloads(const std::type_index* type);
  std::vector<std::pair<std::string, std::shared_ptr<void>>> loadAllErased(std::type_index type,
                                                                           std::string_view folder);
  struct Located {
    std::string path;              ///< normalised resource path (the cache key)
    std::filesystem::path file;    ///< the file under the root; empty when none
    std::string refusal;           ///< why the path was refused, when it was
    const LoaderEntry* loader = nullptr;
  };
  /// Finds the file of a resource of `type` at `path`: the first of the type's extensions that
  /// names a regular file whose real location is inside the root.
  Located locate(std::type_index type, std::string_view path) const;
  std::shared_ptr<Prefab> compilePrefabFile(const std::filesystem::path& file, std::string& error);
  std::shared_ptr<const Prefab> loadNestedPrefab(const std::string& path, std::string& error);
  std::string labelOf(const std::filesystem::path& file) const;

  const ComponentRegistry& components_;
  std::filesystem::path root_;
  std::map<std::type_index, LoaderEntry> loaders_;
  std::map<CacheKey, std::shared_ptr<void>> cache_;
  std::map<CacheKey, std::shared_future<std::shared_ptr<void>>> preloaded_;
  struct PreloadBatch {
    std::type_index type;
    std::future<void> done;  ///< the helper thread; waited for before what it reads or fills goes
  };
  std::vector<PreloadBatch> preloadBatches_;
  std::vector<std::filesystem::path> prefabStack_;  ///< prefab files being compiled, outermost first
};

}  // namespace engine
