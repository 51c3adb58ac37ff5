// Behaviour every PrefsStore must share, run against the memory store and the SQLite store.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "TempFolder.h"

namespace engine {
namespace {

using namespace std::string_literals;

struct StoreKind {
  const char* name;
  std::function<std::unique_ptr<PrefsStore>(const std::string& folder)> make;
};

class PrefsStoreContract : public testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override { store_ = GetParam().make(folder_.path()); }

  test::TempFolder folder_;
  std::unique_ptr<PrefsStore> store_;
};

TEST_P(PrefsStoreContract, AbsentKeysReadAsTheCallersDefault) {
  EXPECT_EQ(store_->getInt("missing"), 0);
  EXPECT_EQ(store_->getInt("missing", -7), -7);
  EXPECT_EQ(store_->getFloat("missing"), 0.0f);
  EXPECT_EQ(store_->getFloat("missing", 1.5f), 1.5f);
  EXPECT_EQ(store_->getString("missing"), "");
  EXPECT_EQ(store_->getString("missing", "Player"), "Player");
  EXPECT_FALSE(store_->hasKey("missing"));
}

TEST_P(PrefsStoreContract, TypedValuesRoundTripExactly) {
  const int ints[] = {0, 1, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  for (int v : ints) {
    store_->setInt("i", v);
    EXPECT_EQ(store_->getInt("i", 42), v);
  }
  const float floats[] = {0.0f, -0.0f, 0.1f, -3.25e-7f, std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity()};
  for (float v : floats) {
    store_->setFloat("f", v);
    const float back = store_->getFloat("f", 42.0f);
    EXPECT_EQ(back, v);
    EXPECT_EQ(std::signbit(back), std::signbit(v)) << v;
  }
  store_->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(store_->getFloat("nan")));

  const std::string strings[] = {"", "Player", "multi\nline\ttext", "ünïcødé ✂", "nul\0inside"s,
                                 std::string(100000, 'x')};
  for (const std::string& v : strings) {
    store_->setString("s", v);
    EXPECT_EQ(store_->getString("s", "default"), v);
  }
}

TEST_P(PrefsStoreContract, LongsHoldTheFull64BitRangeAndAreTheirOwnKind) {
  const std::int64_t longs[] = {0, -1, 2'147'483'648LL, 4'102'444'800LL, std::numeric_limits<std::int64_t>::max(),
                                std::numeric_limits<std::int64_t>::min()};
  for (std::int64_t v : longs) {
    store_->setLong("l", v);
    EXPECT_EQ(store_->getLong("l", 42), v);
  }
  EXPECT_EQ(store_->getInt("l", -1), -1) << "a long is not an int";
  store_->setInt("i", 7);
  EXPECT_EQ(store_->getLong("i", -1), -1) << "an int is not a long";
  EXPECT_EQ(store_->getLong("missing", 5), 5);
  const std::vector<PrefsEntry> entries = store_->entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(kindName(kindOf(entries[1].value)), "long");
  EXPECT_EQ(formatPrefsValue(entries[1].value), "-9223372036854775808");
}

TEST_P(PrefsStoreContract, AValueOfAnotherKindReadsAsTheDefault) {
  store_->setInt("int", 3);
  store_->setFloat("float", 2.5f);
  store_->setString("string", "7");

  EXPECT_EQ(store_->getFloat("int", -1.0f), -1.0f);
  EXPECT_EQ(store_->getString("int", "d"), "d");
  EXPECT_EQ(store_->getInt("float", -1), -1);
  EXPECT_EQ(store_->getString("float", "d"), "d");
  EXPECT_EQ(store_->getInt("string", -1), -1);
  EXPECT_EQ(store_->getFloat("string", -1.0f), -1.0f);

  // The mismatched reads leave the values alone.
  EXPECT_EQ(store_->getInt("int"), 3);
  EXPECT_EQ(store_->getFloat("float"), 2.5f);
  EXPECT_EQ(store_->getString("string"), "7");
}

TEST_P(PrefsStoreContract, SettingAnotherKindReplacesTheValue) {
  store_->setInt("k", 1);
  store_->setString("k", "now a string");
  EXPECT_EQ(store_->getInt("k", -1), -1);
  EXPECT_EQ(store_->getString("k"), "now a string");
  store_->setFloat("k", 0.5f);
  EXPECT_EQ(store_->getString("k", "d"), "d");
  EXPECT_EQ(store_->getFloat("k"), 0.5f);
  ASSERT_EQ(store_->entries().size(), 1u);
  EXPECT_EQ(kindOf(store_->entries()[0].value), PrefsKind::Float);
}

TEST_P(PrefsStoreContract, HasKeyDeleteKeyAndDeleteAll) {
  store_->setInt("LEVEL1", 4);
  store_->setFloat("volume", 0.8f);
  store_->setString("PSEUDO1", "");  // an empty string is still a value
  EXPECT_TRUE(store_->hasKey("LEVEL1"));
  EXPECT_TRUE(store_->hasKey("volume"));
  EXPECT_TRUE(store_->hasKey("PSEUDO1"));
  EXPECT_FALSE(store_->hasKey("LEVEL"));  // no prefix matching

  store_->deleteKey("LEVEL1");
  EXPECT_FALSE(store_->hasKey("LEVEL1"));
  EXPECT_EQ(store_->getInt("LEVEL1", 1), 1);
  EXPECT_TRUE(store_->hasKey("volume"));
  store_->deleteKey("never-set");  // not an error
  EXPECT_EQ(store_->entries().size(), 2u);

  store_->deleteAll();
  EXPECT_FALSE(store_->hasKey("volume"));
  EXPECT_FALSE(store_->hasKey("PSEUDO1"));
  EXPECT_TRUE(store_->entries().empty());

  store_->setInt("LEVEL1", 2);  // usable after deleteAll
  EXPECT_EQ(store_->getInt("LEVEL1"), 2);
}

TEST_P(PrefsStoreContract, KeysAreStoredLiterally) {
  // Keys are outside input: quotes, SQL and LIKE wildcards must be plain bytes.
  const std::string keys[] = {"'",  "\"", "'; DROP TABLE prefs; --", "a%", "a_", "a*", "\\", "", " ",
                              "key ", "nul\0key"s, "nul"};
  int n = 0;
  for (const std::string& key : keys) store_->setInt(key, ++n);
  n = 0;
  for (const std::string& key : keys) EXPECT_EQ(store_->getInt(key, -1), ++n) << "key " << key;
  EXPECT_EQ(store_->entries().size(), std::size(keys));
  EXPECT_FALSE(store_->hasKey("ab"));  // "a_" and "a%" are not patterns

  store_->deleteKey("a%");
  EXPECT_TRUE(store_->hasKey("a_"));
  EXPECT_FALSE(store_->hasKey("a%"));
}

TEST_P(PrefsStoreContract, EntriesListEveryValueWithItsKindInKeyOrder) {
  store_->setString("b", "text");
  store_->setInt("a", 5);
  store_->setFloat("c", 0.25f);
  const std::vector<PrefsEntry> entries = store_->entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "a");
  EXPECT_EQ(kindOf(entries[0].value), PrefsKind::Int);
  EXPECT_EQ(formatPrefsValue(entries[0].value), "5");
  EXPECT_EQ(entries[1].key, "b");
  EXPECT_EQ(kindOf(entries[1].value), PrefsKind::String);
  EXPECT_EQ(formatPrefsValue(entries[1].value), "text");
  EXPECT_EQ(entries[2].key, "c");
  EXPECT_EQ(kindName(kindOf(entries[2].value)), "float");
  EXPECT_EQ(formatPrefsValue(entries[2].value), "0.25");
}

// Room made ahead for new keys (what a game does while a level loads) must not show: keys longer
// than the room, more keys than were made, updates and deletions read back as in any store.
TEST_P(PrefsStoreContract, RoomMadeAheadForNewKeysChangesNothingStored) {
  const std::string longKey(100, 'k');
  store_->setInt("z", 1);
  store_->reserveNewKeys(2);
  store_->setString("b", "text");
  store_->setInt("a", 5);
  store_->setFloat(longKey, 0.25f);  // more keys than the room made
  store_->reserveNewKeys(2);
  store_->setInt("a", 6);
  EXPECT_TRUE(store_->deleteKey("z"));
  store_->setLong("z", 7);
  std::vector<std::string> got;
  for (const PrefsEntry& e : store_->entries()) got.push_back(e.key + "=" + formatPrefsValue(e.value));
  EXPECT_EQ(got, (std::vector<std::string>{"a=6", "b=text", longKey + "=0.25", "z=7"}));
  EXPECT_EQ(store_->getString("b"), "text");
  EXPECT_EQ(store_->getStringView("b"), "text");
  EXPECT_EQ(store_->getStringView("missing", "def"), "def");
}

TEST_P(PrefsStoreContract, MutatorsReportSuccessAndSaveFlushes) {
  EXPECT_TRUE(store_->setInt("a", 1));
  EXPECT_TRUE(store_->setFloat("b", 1.0f));
  EXPECT_TRUE(store_->setString("c", "1"));
  EXPECT_TRUE(store_->deleteKey("a"));
  EXPECT_TRUE(store_->save());
  EXPECT_TRUE(store_->deleteAll());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PrefsStoreContract,
    testing::Values(StoreKind{"Memory", [](const std::string&) { return std::make_unique<MemoryPrefsStore>(); }},
                    StoreKind{"Sqlite",
                              [](const std::string& folder) {
                                LogCapture quiet;  // the "opened" line
                                return std::make_unique<SqlitePrefsStore>(folder);
                              }}),
    [](const testing::TestParamInfo<StoreKind>& param) { return std::string(param.param.name); });

TEST(PrefsValueFormat, FloatsPrintInTheirShortestExactForm) {
  struct Case {
    PrefsValue value;
    const char* text;
  };
  const Case cases[] = {{PrefsValue(-12), "-12"}, {PrefsValue(0.1f), "0.1"}, {PrefsValue(1e30f), "1e+30"},
                        {PrefsValue(16777216.0f), "16777216"}, {PrefsValue(std::string("a b")), "a b"}};
  for (const Case& c : cases) EXPECT_EQ(formatPrefsValue(c.value), c.text);
}

}  // namespace
}  // namespace engine
