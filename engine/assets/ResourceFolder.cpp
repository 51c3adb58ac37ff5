/*
 * Serves resources by (type, path) from one canonical root folder. A load goes through locate,
 * which normalises the path and picks a file, then looks in cache_, then in preloaded_, and runs
 * the type's loader last. Preloading does the same loader work on a helper thread, which fills
 * promises and leaves the maps to the calling thread. Prefabs come back to the cache for those
 * nested in them, while prefabStack_ records the files being compiled.
 */
#include "engine/assets/ResourceFolder.h"

#include <set>
#include <system_error>

#include "engine/assets/AssetPath.h"
#include "engine/assets/FileText.h"
#include "engine/assets/JsonText.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/PrefabCompiler.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/TypeName.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

ResourceFolder::ResourceFolder(const ComponentRegistry& components) : components_(components) {
  // Both built-in loaders capture this, which deleted copying keeps valid. They use the folder's
  // own state and leave anyThread false, so preloadAll refuses them.
  registerLoader<TextAsset>({".json", ".txt"}, [this](const fs::path& file) -> std::shared_ptr<TextAsset> {
    auto text = std::make_shared<TextAsset>();
    std::string error;
    if (!readFileText(file, kDefaultMaxFileBytes, text->text, error)) {
      Log::error("text asset " + labelOf(file) + ": " + error);
      return nullptr;
    }
    text->name = file.stem().string();
    return text;
  });
  registerLoader<Prefab>({".json"}, [this](const fs::path& file) {
    std::string error;
    std::shared_ptr<Prefab> prefab = compilePrefabFile(file, error);
    if (!prefab) Log::error("prefab " + error);
    return prefab;
  });
}

ResourceFolder::ResourceFolder(const fs::path& root, const ComponentRegistry& components)
    : ResourceFolder(components) {
  setRoot(root);
}

ResourceFolder::~ResourceFolder() { dropPreloads(nullptr); }

bool ResourceFolder::setRoot(const fs::path& root) {
  // Keys hold paths relative to the root, so a preload or cache entry from the old folder would
  // otherwise answer for the same path in the new one.
  dropPreloads(nullptr);
  cache_.clear();
  root_.clear();
  std::error_code ec;
  // locate compares canonical file paths with root_, so root_ has to be canonical too; a root
  // given through a symlink would not match otherwise.
  fs::path canonical = fs::canonical(root, ec);
  if (ec || !fs::is_directory(canonical, ec)) {
    Log::error("resources: '" + root.string() + "' is not a readable folder");
    return false;
  }
  root_ = std::move(canonical);
  return true;
}

void ResourceFolder::registerErased(std::type_index type, const std::type_info& info,
                                    std::initializer_list<std::string> extensions,
                                    std::function<std::shared_ptr<void>(const fs::path&)> load,
                                    std::uintmax_t maxBytes, bool anyThread) {
  // Comes before the entry changes: a finished preload left in place would let the next load cache
  // the old loader's result.
  dropPreloads(&type);
  LoaderEntry& e = loaders_[type];
  e.typeName = shortTypeName(info);
  e.extensions.assign(extensions.begin(), extensions.end());
  e.load = std::move(load);
  e.maxBytes = maxBytes;
  e.anyThread = anyThread;
  // Resources made by the previous loader stay valid for their holders but are no longer served.
  std::erase_if(cache_, [&](const auto& entry) { return entry.first.first == type; });
}

std::string ResourceFolder::labelOf(const fs::path& file) const {
  const fs::path rel = file.lexically_relative(root_);
  return rel.empty() ? file.string() : rel.generic_string();
}

// Answers through the fields it fills: a null loader means the type is unregistered, a refusal
// means the path may not be used, and an empty file with neither means nothing was found.
ResourceFolder::Located ResourceFolder::locate(std::type_index type, std::string_view path) const {
  Located out;
  auto entry = loaders_.find(type);
  if (entry == loaders_.end()) return out;
  out.loader = &entry->second;
  std::optional<std::string> normalized = normalizeResourcePath(path);
  if (!normalized) {
    out.refusal = "resource path '" + std::string(path) + "' refused: it may leave the resource folder";
    return out;
  }
  out.path = std::move(*normalized);
  // An empty path would otherwise look for a file named by its extension alone, such as ".json" in
  // the root.
  if (root_.empty() || out.path.empty()) return out;
  for (const std::string& ext : entry->second.extensions) {
    fs::path candidate = root_ / (out.path + ext);
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) continue;
    // is_regular_file follows symlinks, so the real location is checked separately; one that
    // leaves the root ends the search instead of trying the next extension.
    const fs::path real = fs::canonical(candidate, ec);
    if (ec) continue;
    if (!isInsideFolder(root_, real)) {
      out.refusal = "resource '" + out.path + ext + "' refused: it resolves outside the resource folder";
      return out;
    }
    // Keeps the path as it was named, not the resolved one, so the stem and log label match the
    // resource path behind a symlink too.
    out.file = std::move(candidate);
    return out;
  }
  return out;
}

std::shared_ptr<void> ResourceFolder::loadErased(std::type_index type, std::string_view path) {
  Located where = locate(type, path);
  if (!where.loader) {
    Log::error("resources: no loader registered for " + shortTypeName(type.name()) + " (loading '" +
               std::string(path) + "')");
    return nullptr;
  }
  if (!where.refusal.empty()) {
    Log::error(where.refusal);
    return nullptr;
  }
  // The normalised path lets different spellings share an entry. The cache is asked before the
  // file test, so a cached resource is still served after its file is gone.
  const CacheKey key{type, where.path};
  if (auto hit = cache_.find(key); hit != cache_.end()) return hit->second;
  if (auto pending = preloaded_.find(key); pending != preloaded_.end()) {
    // Read on the helper thread; only the wait, if any, is left here.
    std::shared_ptr<void> resource = pending->second.get();
    preloaded_.erase(pending);
    if (resource) cache_[key] = resource;
    return resource;
  }
  if (where.file.empty()) return nullptr;
  // The loader may add to cache_ itself, as nested prefabs do, so the result is stored by key
  // afterwards. Null is not cached: a broken file is retried on the next load.
  std::shared_ptr<void> resource = runLoader(*where.loader, where.file, labelOf(where.file));
  if (resource) cache_[key] = resource;
  return resource;
}

std::shared_ptr<void> ResourceFolder::runLoader(const LoaderEntry& loader, const fs::path& file,
                                                const std::string& label) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (!ec && size > loader.maxBytes) {
    Log::error(loader.typeName + " " + label + ": file is " + std::to_string(size) + " bytes, over the limit of " +
               std::to_string(loader.maxBytes) + " bytes");
    return nullptr;
  }
  // Turning a std::exception into null matters on the helper thread: if it escaped, the job loop
  // would end with the remaining promises unset.
  try {
    return loader.load(file);
  } catch (const std::exception& e) {
    Log::error(loader.typeName + " " + label + ": loader failed: " + e.what());
  }
  return nullptr;
}

size_t ResourceFolder::preloadAllErased(std::type_index type, std::string_view folder) {
  auto entry = loaders_.find(type);
  if (entry == loaders_.end() || !entry->second.anyThread) {
    Log::error("resources: " + shortTypeName(type.name()) + (entry == loaders_.end() ? " has no loader" : "'s loader is not for helper threads") +
               "; '" + std::string(folder) + "' is not preloaded");
    return 0;
  }
  struct Job {
    fs::path file;
    std::string label;
    std::promise<std::shared_ptr<void>> result;
  };
  auto jobs = std::make_shared<std::vector<Job>>();
  for (const std::string& path : listPaths(type, folder)) {
    Located where = locate(type, path);
    const CacheKey key{type, where.path};
    // Refused paths, cached and already started ones are left to load as usual.
    if (where.file.empty() || cache_.count(key) != 0 || preloaded_.count(key) != 0) continue;
    Job& job = jobs->emplace_back(Job{where.file, labelOf(where.file), {}});
    preloaded_.emplace(key, job.result.get_future().share());
  }
  if (jobs->empty()) return 0;
  // The helper has its own copy of the loader: registering another one meanwhile waits for it anyway.
  preloadBatches_.push_back({type, std::async(std::launch::async, [jobs, loader = entry->second] {
                               // One thread works through the batch in path order, so asking for
                               // its last file first also waits for the ones before it.
                               for (Job& job : *jobs) job.result.set_value(runLoader(loader, job.file, job.label));
                             })});
  return jobs->size();
}

void ResourceFolder::dropPreloads(const std::type_index* type) {
  auto mine = [type](std::type_index t) { return type == nullptr || t == *type; };
  // Dropping the futures cancels nothing; the wait below still lasts until the helper has worked
  // through its whole batch.
  std::erase_if(preloaded_, [&](const auto& entry) { return mine(entry.first.first); });
  std::erase_if(preloadBatches_, [&](PreloadBatch& batch) {
    if (!mine(batch.type)) return false;
    batch.done.wait();
    return true;
  });
}

std::vector<std::pair<std::string, std::shared_ptr<void>>> ResourceFolder::loadAllErased(std::type_index type,
                                                                                         std::string_view folder) {
  std::vector<std::pair<std::string, std::shared_ptr<void>>> out;
  if (loaders_.find(type) == loaders_.end()) {
    Log::error("resources: no loader registered for " + shortTypeName(type.name()) + " (loading the folder '" +
               std::string(folder) + "')");
    return out;
  }
  for (const std::string& p : listPaths(type, folder)) {
    if (std::shared_ptr<void> r = loadErased(type, p)) {
      const size_t slash = p.rfind('/');
      out.emplace_back(slash == std::string::npos ? p : p.substr(slash + 1), std::move(r));
    }
  }
  return out;
}

std::vector<std::string> ResourceFolder::listPaths(std::type_index type, std::string_view folder) const {
  std::vector<std::string> out;
  auto entry = loaders_.find(type);
  if (entry == loaders_.end()) return out;
  std::optional<std::string> normalized = normalizeResourcePath(folder);
  if (!normalized) {
    Log::error("resource folder '" + std::string(folder) + "' refused: it may leave the resource folder");
    return out;
  }
  if (root_.empty()) return out;
  const fs::path dir = normalized->empty() ? root_ : root_ / *normalized;
  std::error_code ec;
  const fs::path real = fs::canonical(dir, ec);
  if (ec || !fs::is_directory(real, ec)) return out;
  if (!isInsideFolder(root_, real)) {
    Log::error("resource folder '" + *normalized + "' refused: it resolves outside the resource folder");
    return out;
  }
  // Directory symlinks are not followed, so the walk stays finite; file symlinks are checked
  // by load like any other file.
  const std::vector<std::string>& extensions = entry->second.extensions;
  std::set<std::string> paths;
  // Walks dir instead of real, so each entry keeps the root_ prefix that the relative path is cut
  // from. An error while advancing ends the walk with the paths found so far.
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    const fs::path& p = it->path();
    if (std::find(extensions.begin(), extensions.end(), p.extension().string()) == extensions.end()) continue;
    const fs::path rel = p.lexically_relative(root_);
    // Map0.json and Map0.txt in Maps both become "Maps/Map0"; the set keeps one and sorts the
    // list.
    paths.insert((rel.parent_path() / rel.stem()).generic_string());
  }
  out.assign(paths.begin(), paths.end());
  return out;
}

size_t ResourceFolder::unloadUnused() {
  // A count of 1 is the cache's own reference. A resource held by another cached one can survive
  // this pass and go in the next.
  return std::erase_if(cache_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

std::shared_ptr<Prefab> ResourceFolder::compilePrefabFile(const fs::path& file, std::string& error) {
  const std::string label = labelOf(file);
  std::error_code ec;
  fs::path real = fs::canonical(file, ec);
  if (ec) real = file;
  // With A nesting B and B nesting A, the stack is [A, B] when A comes up again: the match at 0
  // gives "A -> B -> A".
  for (size_t i = 0; i < prefabStack_.size(); ++i) {
    if (prefabStack_[i] != real) continue;
    std::string chain;
    for (size_t k = i; k < prefabStack_.size(); ++k) chain += labelOf(prefabStack_[k]) + " -> ";
    error = label + ": prefab contains itself (" + chain + label + ")";
    return nullptr;
  }
  // The stack holds the files around this one, so with a limit of 16 a chain of 16 files is
  // accepted and the 17th is refused.
  if (prefabStack_.size() >= static_cast<size_t>(kMaxPrefabNesting)) {
    error = label + ": prefabs nested more than " + std::to_string(kMaxPrefabNesting) + " deep";
    return nullptr;
  }
  std::string text;
  std::string why;
  // Nested prefabs do not pass through runLoader, so the size cap is applied here too; at() finds
  // the entry the constructor registered.
  if (!readFileText(file, loaders_.at(std::type_index(typeid(Prefab))).maxBytes, text, why)) {
    error = label + ": " + why;
    return nullptr;
  }
  std::optional<nlohmann::json> doc = parseJson(text, why);
  if (!doc) {
    error = label + ": " + why;
    return nullptr;
  }
  prefabStack_.push_back(real);
  PrefabCompiler compiler(components_, [this](const std::string& path, std::string& err) {
    return loadNestedPrefab(path, err);
  });
  std::shared_ptr<Prefab> prefab = compiler.compile(*doc, label, file.stem().string(), why);
  prefabStack_.pop_back();
  if (!prefab) error = label + ": " + why;
  return prefab;
}

std::shared_ptr<const Prefab> ResourceFolder::loadNestedPrefab(const std::string& path, std::string& error) {
  const std::type_index type(typeid(Prefab));
  Located where = locate(type, path);
  if (!where.refusal.empty()) {
    error = where.refusal;
    return nullptr;
  }
  const CacheKey key{type, where.path};
  // A prefab enters the cache after it has compiled, so one still in progress misses here and goes
  // on to the cycle check in compilePrefabFile.
  if (auto hit = cache_.find(key); hit != cache_.end()) return std::static_pointer_cast<const Prefab>(hit->second);
  if (where.file.empty()) {
    error = "not found";
    return nullptr;
  }
  std::shared_ptr<Prefab> prefab = compilePrefabFile(where.file, error);
  if (prefab) cache_[key] = prefab;
  return prefab;
}

}  // namespace engine
