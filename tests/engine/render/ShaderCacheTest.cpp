/*
 * Runs shader programs through an on-disk cache of linked binaries and reads the cache's stored
 * and loaded counters to tell a compile from a reload. The first test writes a good file, damages
 * it or changes the source, then builds again through a second cache on the same folder. The
 * second test checks that a deferred program touches the cache at its first get, not at set, and
 * that a failed build is not repeated. Both need a current GL context and skip when the driver has
 * no program binary format.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GlTestContext.h"
#include "engine/core/Log.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderProgram.h"

namespace engine {
namespace {

const char* kVertex = "#version 330 core\nvoid main(){gl_Position=vec4(float(gl_VertexID),0.0,0.0,1.0);}";
const char* kFragment = "#version 330 core\nuniform vec4 tint;out vec4 c;void main(){c=tint;}";
const char* kOtherFragment = "#version 330 core\nuniform vec4 tint;out vec4 c;void main(){c=tint*0.5;}";

TEST(ShaderCache, AProgramLinkedOnceIsLoadedAfterwardsAndABadOrStaleFileIsCompiledAgain) {
  GL_TEST_CONTEXT(gl);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "snipdrop-shader-cache-test";
  // Files left by an interrupted run would turn the first build into a load and break the counts
  // below.
  std::filesystem::remove_all(folder);
  ShaderCache first(folder.string());
  if (!first.usable()) GTEST_SKIP() << "the driver offers no program binary format";

  ShaderProgram a;
  ASSERT_TRUE(a.build("tinted", kVertex, kFragment, &first));
  EXPECT_EQ(first.stored(), 1u);
  EXPECT_EQ(first.loaded(), 0u);

  struct Case {
    const char* name;
    void (*damage)(const std::filesystem::path& file);
    const char* fragment;
    // Expected loads in the second build, 1 or 0; a build that does not load must compile and
    // store, so stored is 1 - loaded.
    uint32_t loaded;
  };
  const Case cases[] = {
      {"as stored", [](const std::filesystem::path&) {}, kFragment, 1},
      {"a changed shader", [](const std::filesystem::path&) {}, kOtherFragment, 0},
      {"a truncated file", [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 20); }, kFragment, 0},
      {"garbage in the binary", [](const std::filesystem::path& f) {
         const auto size = std::filesystem::file_size(f);
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         // Overwrites 64 bytes from the middle on, leaving the start of the file as it was
         // written.
         io.seekp(static_cast<std::streamoff>(size / 2));
         const std::string junk(64, '\x5a');
         io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }, kFragment, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh, good file first, then the damage.
    ShaderCache writer(folder.string());
    ShaderProgram fresh;
    // The previous case may have left a file for the other shader or a replaced one; removing it
    // forces a compile and a new store.
    std::filesystem::remove(folder / "tinted.glbin");
    ASSERT_TRUE(fresh.build("tinted", kVertex, kFragment, &writer));
    c.damage(folder / "tinted.glbin");

    // A separate cache object starts its counters at zero, so the writer's own store is not
    // counted.
    ShaderCache cache(folder.string());
    ShaderProgram p;
    ASSERT_TRUE(p.build("tinted", kVertex, c.fragment, &cache));
    EXPECT_TRUE(p.valid());
    EXPECT_EQ(cache.loaded(), c.loaded);
    EXPECT_EQ(cache.stored(), 1u - c.loaded);
    // Location 0 is valid; GL reports a missing uniform as -1.
    EXPECT_GE(p.uniform("tint"), 0);
  }
  std::filesystem::remove_all(folder);
}

// A deferred program is built at its first use only, once: a broken one is logged once and stays
// null, so its pass draws nothing instead of trying again every frame.
TEST(DeferredProgram, BuildsAtTheFirstUseOnlyAndABrokenOneOnce) {
  GL_TEST_CONTEXT(gl);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "snipdrop-deferred-program-test";
  std::filesystem::remove_all(folder);
  ShaderCache cache(folder.string());
  if (!cache.usable()) GTEST_SKIP() << "the driver offers no program binary format";
  DeferredProgram good;
  good.set("tinted", kVertex, kFragment, &cache);
  EXPECT_EQ(cache.stored() + cache.loaded(), 0u) << "nothing built before the first use";
  bool built = false;
  const ShaderProgram* p = good.get(&built);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(built);
  EXPECT_GE(p->uniform("tint"), 0);
  // The second get must return the same program and also reset the flag, which is still true from
  // the first.
  EXPECT_EQ(good.get(&built), p);
  EXPECT_FALSE(built) << "built once";

  LogCapture log;
  DeferredProgram broken;
  broken.set("broken", kVertex, "#version 330 core\nvoid main(){ nonsense }", &cache);
  EXPECT_EQ(broken.get(), nullptr);
  EXPECT_EQ(broken.get(), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains("broken"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine
