/*
 * Checks ResourceFolder, which turns extension-less paths below a root folder into shared, cached
 * objects by way of loaders registered per type. Tests write real files through the fixture, load
 * them one by one, by folder or as a numbered series, and then look at the result, the log and the
 * loader's run count. Failures show up as null or as left-out entries, and the log tells a broken
 * file from one that is simply absent. The PreloadTest part covers loaders that may run on a
 * helper thread, whose results are picked up by later loads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>

#include "AssetsFixture.h"
#include "engine/assets/TextAsset.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

/// A resource type registered by a test, as other modules register theirs.
struct Blob {
  // Holds the loader's prefix followed by the file's contents, so a test can tell which loader and
  // which file an object came from.
  std::string bytes;
};

/// The test loaders' decoder: a file's bytes after `prefix`; "broken" is refused with an error
/// line and "throw" throws.
std::shared_ptr<Blob> readBlob(const fs::path& file, const std::string& prefix) {
  // Binary mode keeps the bytes as they are on disk, without newline translation on platforms that
  // do it.
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator make this a variable; without them it would be
  // parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The two magic contents stand for the two ways a loader can fail: returning null after logging
  // by itself, and throwing without logging.
  if (bytes == "broken") {
    Log::error("blob " + file.string() + ": broken");
    return nullptr;
  }
  if (bytes == "throw") throw std::runtime_error("decoder exploded");
  return std::make_shared<Blob>(Blob{prefix + bytes});
}

struct ResourceFolderTest : AssetsFixture {
  // Counts loader runs. Cache hits, absent files and files over the size limit leave it unchanged.
  int blobLoads = 0;

  // Registers Blob for .bin and then .dat; the order decides which file wins when both exist.
  // Tests that do not call this have no Blob loader at all.
  void registerBlobs(std::uintmax_t maxBytes = ResourceFolder::kDefaultMaxFileBytes) {
    resources->registerLoader<Blob>(
        {".bin", ".dat"},
        [this](const fs::path& file) -> std::shared_ptr<Blob> {
          ++blobLoads;
          return readBlob(file, "");
        },
        maxBytes);
  }
};

TEST_F(ResourceFolderTest, LoadsTextByPathWithoutExtension) {
  files.write("Texts/Hello.txt", "hello");
  files.write("Maps/Map0.json", "{\"name\": \"Map0\"}");
  auto hello = resources->load<TextAsset>("Texts/Hello");
  ASSERT_TRUE(hello);
  // The name is the last part of the path, without folder or extension.
  EXPECT_EQ(hello->name, "Hello");
  EXPECT_EQ(hello->text, "hello");
  auto map = resources->load<TextAsset>("Maps/Map0");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->text, "{\"name\": \"Map0\"}");
  EXPECT_FALSE(resources->load<TextAsset>("Texts/Hello.txt")) << "the extension is not part of the path";
  EXPECT_EQ(log.count(LogLevel::Error), 0u) << errors();
}

TEST_F(ResourceFolderTest, AbsentResourcesLoadAsNullWithoutALogLine) {
  // The loader must be registered here, because loading a type that has none logs an error and
  // would spoil the check for an empty log.
  registerBlobs();
  EXPECT_FALSE(resources->load<TextAsset>("Nope/Nothing"));
  EXPECT_FALSE(resources->load<Prefab>("Prefabs/Missing"));
  EXPECT_FALSE(resources->load<Blob>("Missing"));
  EXPECT_FALSE(resources->load<TextAsset>(""));
  EXPECT_FALSE(resources->contains<TextAsset>("Nope/Nothing"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ResourceFolderTest, ExtensionsAreTriedInRegistrationOrderAndLoadersArePerType) {
  registerBlobs();
  files.write("Sounds/cut.dat", "from dat");
  EXPECT_EQ(resources->load<Blob>("Sounds/cut")->bytes, "from dat");
  files.write("Sounds/cut.bin", "from bin");
  // Nobody holds the object loaded above, but the cache still does. Without this call the next
  // load would return "from dat" and never look at the new .bin file.
  resources->unloadUnused();
  EXPECT_EQ(resources->load<Blob>("Sounds/cut")->bytes, "from bin") << ".bin was registered first";
  EXPECT_FALSE(resources->load<TextAsset>("Sounds/cut")) << "text assets do not read .bin";
}

TEST_F(ResourceFolderTest, BrokenFileLogsOneLineNamingIt) {
  registerBlobs();
  files.write("Broken.bin", "broken");
  files.write("Throws.bin", "throw");
  EXPECT_FALSE(resources->load<Blob>("Broken"));
  // The loader has already logged the error itself, so the folder must not add a second line for
  // the null result.
  ASSERT_EQ(log.count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains("Broken.bin"));
  log.clear();
  EXPECT_FALSE(resources->load<Blob>("Throws"));
  // This loader logged nothing, so the folder catches the exception and writes the line itself,
  // with the file's name and the exception's text.
  ASSERT_EQ(log.count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains("Throws.bin"));
  EXPECT_TRUE(log.contains("decoder exploded"));
}

TEST_F(ResourceFolderTest, LoadingATypeWithoutALoaderIsAnError) {
  // No Blob loader is registered in this test. Unlike an absent file, that is logged, and the line
  // names the type.
  EXPECT_FALSE(resources->load<Blob>("Anything"));
  EXPECT_EQ(log.count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains("Blob"));
}

TEST_F(ResourceFolderTest, FilesOverTheSizeCapAreRefusedBeforeTheLoaderRuns) {
  // The limit is inclusive: 16 bytes pass and 17 are refused. The run count of 1 below shows that
  // the large file never reached the loader.
  registerBlobs(16);
  files.write("Small.bin", std::string(16, 'x'));
  files.write("Large.bin", std::string(17, 'x'));
  EXPECT_TRUE(resources->load<Blob>("Small"));
  EXPECT_FALSE(resources->load<Blob>("Large"));
  EXPECT_EQ(blobLoads, 1);
  ASSERT_EQ(log.count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains("Large.bin"));
  EXPECT_TRUE(log.contains("over the limit"));
}

TEST_F(ResourceFolderTest, PrefabsOverTheDefaultCapAreRefused) {
  // A valid document, just too large: padding inside a string.
  const std::string padding(ResourceFolder::kDefaultMaxFileBytes, ' ');
  // The JSON around the padding takes 12 bytes, 10 before and 2 after, so the file is 12 bytes
  // over the limit.
  files.write("Prefabs/Huge.json", "{\"name\": \"" + padding + "\"}");
  EXPECT_FALSE(prefab("Prefabs/Huge"));
  ASSERT_EQ(log.count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains("Prefabs/Huge.json"));
  EXPECT_TRUE(log.contains("over the limit"));
}

TEST_F(ResourceFolderTest, PathsThatLeaveTheRootAreRefused) {
  TempAssets::writeAt(files.outside() / "secret.txt", "secret");
  fs::create_directories(files.outside() / "elsewhere");
  TempAssets::writeAt(files.outside() / "elsewhere" / "other.txt", "other");
  files.write("Inside/real.txt", "real");
  // Three links are made: one to a file outside the root, one to a folder outside it, and one to a
  // file that lies inside.
  fs::create_symlink(files.outside() / "secret.txt", files.root() / "leak.txt");
  fs::create_symlink(files.outside() / "elsewhere", files.root() / "LinkedDir");
  fs::create_symlink(files.root() / "Inside" / "real.txt", files.root() / "alias.txt");

  // The ways out are a plain parent step, parent steps hidden behind a real folder, an absolute
  // path, a file link, and a path through a linked folder.
  const char* refused[] = {"../secret", "Inside/../../secret", "/etc/hostname", "leak", "LinkedDir/other"};
  for (const char* path : refused) {
    // Cleared on each pass so that the count of one error belongs to this path alone.
    log.clear();
    EXPECT_FALSE(resources->load<TextAsset>(path)) << path;
    EXPECT_EQ(log.count(LogLevel::Error), 1u) << path;
    EXPECT_TRUE(log.contains("refused")) << path;
  }
  log.clear();
  auto alias = resources->load<TextAsset>("alias");
  ASSERT_TRUE(alias) << "a symlink that stays inside the root is fine";
  EXPECT_EQ(alias->text, "real");

  // Naming the linked folder directly is refused with a log line, not treated as an empty folder.
  EXPECT_TRUE(resources->loadAll<TextAsset>("LinkedDir").empty());
  EXPECT_TRUE(log.contains("refused"));
  log.clear();
  // An empty folder name means the whole root. The walk meets leak.txt and refuses it, but passes
  // LinkedDir without entering it, hence the single error below.
  auto all = resources->loadAll<TextAsset>("");
  for (const auto& [name, text] : all) {
    EXPECT_NE(text->text, "secret") << name;
    EXPECT_NE(text->text, "other") << name << ": directory links are not walked";
  }
  EXPECT_EQ(log.count(LogLevel::Error), 1u) << "the escaping file link is reported once: " << errors();
}

TEST_F(ResourceFolderTest, LoadAllIsSortedByPathRecursesAndLoadsEachPathOnce) {
  files.write("Sounds/b.txt", "b");
  files.write("Sounds/a.txt", "a");
  files.write("Sounds/sub/a.txt", "sub a");
  files.write("Sounds/c.json", "c");
  // d exists with two extensions but is one path, so it must appear once, with the contents a
  // plain load would choose.
  files.write("Sounds/d.txt", "d from txt");
  files.write("Sounds/d.json", "d from json");
  files.write("Sounds/ignored.bin", "not text");
  files.write("Other/x.txt", "x");
  auto all = resources->loadAll<TextAsset>("Sounds");
  std::vector<std::string> seen;
  for (const auto& [name, text] : all) seen.push_back(name + "=" + text->text);
  // Sorting is by path, not by name: "sub/a" follows "d" although its name is also "a". Folder
  // parts are not in the returned name, so names can repeat.
  EXPECT_EQ(seen, (std::vector<std::string>{"a=a", "b=b", "c=c", "d=d from json", "a=sub a"}));

  // Filling a dictionary in that order keeps the one loaded last under a shared name.
  std::map<std::string, std::string> byName;
  for (const auto& [name, text] : all) byName[name] = text->text;
  EXPECT_EQ(byName["a"], "sub a");

  // Equal pointers: entry 1 is b, and load returns the very object that loadAll created.
  EXPECT_EQ(resources->load<TextAsset>("Sounds/b"), all[1].second) << "loadAll shares the cache with load";
  EXPECT_TRUE(resources->loadAll<TextAsset>("Missing").empty());
  EXPECT_TRUE(log.lines().empty()) << errors();
}

TEST_F(ResourceFolderTest, LoadAllLeavesOutBrokenFiles) {
  registerBlobs();
  files.write("Blobs/a.bin", "a");
  files.write("Blobs/b.bin", "broken");
  files.write("Blobs/c.bin", "c");
  auto all = resources->loadAll<Blob>("Blobs");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].first, "a");
  EXPECT_EQ(all[1].first, "c");
  // The broken file costs one log line and its own entry; the files after it are still loaded.
  EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

TEST_F(ResourceFolderTest, NumberedSeriesStopsAtTheFirstGap) {
  // Number 3 is missing, so the series from 0 holds 0, 1 and 2, and 4 is never reached. Starting
  // at 1 gives two items, and starting at the gap gives none.
  for (int i : {0, 1, 2, 4}) files.write("Maps/Map" + std::to_string(i) + ".txt", std::to_string(i));
  auto series = resources->loadSeries<TextAsset>("Maps/Map");
  ASSERT_EQ(series.size(), 3u);
  EXPECT_EQ(series[2]->text, "2");
  auto fromOne = resources->loadSeries<TextAsset>("Maps/Map", 1);
  ASSERT_EQ(fromOne.size(), 2u);
  EXPECT_EQ(fromOne[0]->text, "1");
  EXPECT_TRUE(resources->loadSeries<TextAsset>("Maps/Map", 3).empty());
}

TEST_F(ResourceFolderTest, NumberedSeriesStopsAtABrokenItem) {
  files.write("Maps/Map0.json", "{}");
  // A lone brace is malformed JSON. The series ends there, so the valid Map2 is not returned, and
  // the one error is for Map1.
  files.write("Maps/Map1.json", "{");
  files.write("Maps/Map2.json", "{}");
  EXPECT_EQ(resources->loadSeries<Prefab>("Maps/Map").size(), 1u);
  EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

TEST_F(ResourceFolderTest, CacheServesTheSameObjectUntilNobodyHoldsIt) {
  registerBlobs();
  files.write("One.bin", "first");
  files.write("Two.bin", "two");
  auto held = resources->load<Blob>("One");
  EXPECT_EQ(resources->load<Blob>("./One"), held) << "cached under the normalised path";
  // The result is dropped at once, which leaves the cache as Two's only holder.
  resources->load<Blob>("Two");
  // Three loads ran the loader twice, because "./One" and "One" share an entry.
  EXPECT_EQ(blobLoads, 2);
  EXPECT_EQ(resources->cachedCount(), 2u);

  EXPECT_EQ(resources->unloadUnused(), 1u) << "only Two was held by nobody else";
  EXPECT_EQ(resources->cachedCount(), 1u);
  EXPECT_EQ(resources->load<Blob>("One"), held);
  EXPECT_EQ(blobLoads, 2);

  files.write("One.bin", "second");
  // The order matters: while held still owns the object, unloadUnused() keeps it and the next load
  // would return "first".
  held.reset();
  resources->unloadUnused();
  EXPECT_EQ(resources->load<Blob>("One")->bytes, "second") << "reloaded from disk after the release";
  EXPECT_EQ(blobLoads, 3);
}

TEST_F(ResourceFolderTest, SameFileLoadsSeparatelyPerType) {
  files.write("Prefabs/Box.json", "{\"name\": \"Box\"}");
  auto text = resources->load<TextAsset>("Prefabs/Box");
  auto box = prefab("Prefabs/Box");
  ASSERT_TRUE(text);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->rootName(), "Box");
  // One file gives two cache entries, because the type is part of what identifies an entry.
  EXPECT_EQ(resources->cachedCount(), 2u);
}

TEST_F(ResourceFolderTest, ARootThatIsNotAFolderIsReportedAndLoadsNothing) {
  ResourceFolder missing(files.outside() / "no-such-folder", registry);
  // The constructor itself reports the bad root. The object stays usable afterwards, with an empty
  // root, and its loads come back empty.
  EXPECT_EQ(log.count(LogLevel::Error), 1u);
  EXPECT_TRUE(missing.root().empty());
  EXPECT_FALSE(missing.load<TextAsset>("Anything"));
  EXPECT_TRUE(missing.loadAll<TextAsset>("").empty());
}

// A loader that may run on the preloading helper: it counts its reads and tags what it made.
struct PreloadTest : ResourceFolderTest {
  // Atomic because the loader may run on the helper thread while the test's own thread reads the
  // count.
  std::atomic<int> reads{0};

  // Replaces any earlier Blob loader. The tag is captured by value because the loader outlives
  // this call, and it marks which registration made a blob. With anyThread false, preloading is
  // refused.
  void registerThreadBlobs(const std::string& tag, std::uintmax_t maxBytes = ResourceFolder::kDefaultMaxFileBytes,
                           bool anyThread = true) {
    resources->registerLoader<Blob>(
        {".bin"},
        [this, tag](const fs::path& file) -> std::shared_ptr<Blob> {
          ++reads;
          return readBlob(file, tag);
        },
        maxBytes, anyThread);
  }
};

TEST_F(PreloadTest, PreloadedFilesAreReadOnceAndServedAsLoadsWouldServeThem) {
  registerThreadBlobs("", 16);
  files.write("Sounds/a.bin", "a");
  files.write("Sounds/sub/b.bin", "b");
  files.write("Sounds/broken.bin", "broken");
  files.write("Sounds/throws.bin", "throw");
  files.write("Sounds/large.bin", std::string(17, 'x'));
  files.write("Other/c.bin", "c");
  // Counts the files started, not those that will succeed: a, sub/b, broken, throws and large.
  // Other/c lies outside the folder.
  ASSERT_EQ(resources->preloadAll<Blob>("Sounds"), 5u);
  EXPECT_EQ(resources->preloadAll<Blob>("Sounds"), 0u) << "files already started are not read twice";

  auto all = resources->loadAll<Blob>("Sounds");
  std::vector<std::string> seen;
  for (const auto& [name, blob] : all) seen.push_back(name + "=" + blob->bytes);
  EXPECT_EQ(seen, (std::vector<std::string>{"a=a", "b=b"})) << "broken, throwing and oversized files are left out";
  EXPECT_EQ(resources->load<Blob>("Sounds/a"), all[0].second) << "a preloaded file joins the cache";
  EXPECT_EQ(resources->load<Blob>("Other/c")->bytes, "c") << "files outside the folder load as usual";
  // The five reads are a, b, broken and throws from the preload, plus the ordinary load of
  // Other/c.
  EXPECT_EQ(reads.load(), 5) << "the oversized file is refused before it is read";
  // Failed preloads are used up by loadAll too, so nothing is left waiting.
  EXPECT_EQ(resources->pendingPreloads(), 0u);
  // Each failure gives the one line that a load on this thread would have given.
  EXPECT_EQ(log.count(LogLevel::Error), 3u) << errors();
  EXPECT_TRUE(log.contains("broken.bin"));
  EXPECT_TRUE(log.contains("throws.bin: loader failed: decoder exploded"));
  EXPECT_TRUE(log.contains("large.bin: file is 17 bytes"));
}

TEST_F(PreloadTest, LoadersNotMeantForHelperThreadsAreNotPreloaded) {
  registerThreadBlobs("", ResourceFolder::kDefaultMaxFileBytes, /*anyThread=*/false);
  files.write("Sounds/a.bin", "a");
  files.write("Prefabs/Box.json", "{\"name\": \"Box\"}");
  EXPECT_EQ(resources->preloadAll<Blob>("Sounds"), 0u);
  EXPECT_EQ(resources->preloadAll<Prefab>("Prefabs"), 0u) << "prefabs load nested prefabs through the folder";
  // Each refused preloadAll call logs one line. Ordinary loads of the same types still work, as
  // the last two checks show.
  EXPECT_EQ(log.count(LogLevel::Error), 2u) << errors();
  EXPECT_EQ(reads.load(), 0);
  EXPECT_EQ(resources->load<Blob>("Sounds/a")->bytes, "a");
  EXPECT_TRUE(prefab("Prefabs/Box"));
}

TEST_F(PreloadTest, ANewLoaderOrRootIsNeverServedTheOldPreloads) {
  files.write("Sounds/a.bin", "a");
  registerThreadBlobs("old:");
  ASSERT_EQ(resources->preloadAll<Blob>("Sounds"), 1u);
  // Registering again drops the preload that the old loader had started, whether or not it had
  // finished, so "old:a" can never be returned.
  registerThreadBlobs("new:");
  EXPECT_EQ(resources->pendingPreloads(), 0u);
  EXPECT_EQ(resources->load<Blob>("Sounds/a")->bytes, "new:a");

  TempAssets other;
  // The same relative path with other contents, so a result from the wrong root can be recognised.
  other.write("Sounds/a.bin", "other a");
  // The blob loaded above is still cached, and a cached file is not preloaded. It has to go before
  // a new preload can start.
  resources->unloadUnused();
  ASSERT_EQ(resources->preloadAll<Blob>("Sounds"), 1u);
  ASSERT_TRUE(resources->setRoot(other.root()));
  EXPECT_EQ(resources->load<Blob>("Sounds/a")->bytes, "new:other a");

  // A folder that goes away with preloads still running waits for its helper first.
  ASSERT_EQ(resources->preloadAll<Blob>("Sounds"), 0u) << "already cached";
  resources->unloadUnused();
  ASSERT_EQ(resources->preloadAll<Blob>("Sounds"), 1u);
  resources.reset();
  // The reads are: a by the old loader, a by the new one, a again for the preload dropped by
  // setRoot(), then the other root's file once by load and once by the last preload. The total is
  // fixed only after reset() has returned.
  EXPECT_EQ(reads.load(), 5) << "every preload started was read, none twice";
}

}  // namespace
}  // namespace engine::test
