/*
 * Exercises the shuffle, iteration, removal and enum helpers on small vectors and two local enums.
 * Random results are judged by what many draws have in common: shuffles are counted per resulting
 * order, enum draws are gathered in sets. Tests that compare or count random results set a seed
 * first, so a run can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "utils/ExtensionMethods.h"
#include "utils/PGEnumExtensions.h"
#include "utils/PgArrayExtensions.h"

namespace {

enum class Fruit { Apple, Pear, Plum };
// ReadWrite is the union of two other flags (1 | 2 = 3), so a selection can match a combined item
// as well as single bits.
enum class Access : unsigned { None = 0, Read = 1, Write = 2, Execute = 4, ReadWrite = 3 };

}  // namespace

// A specialisation may not be declared inside the unnamed namespace when its primary template
// lives outside it, so that namespace is closed here and reopened afterwards.
template <>
struct EnumTraits<Fruit> {
  static constexpr std::array kValues{Fruit::Apple, Fruit::Pear, Fruit::Plum};
};
template <>
struct EnumTraits<Access> {
  static constexpr std::array kValues{Access::None, Access::Read, Access::Write, Access::Execute, Access::ReadWrite};
};

namespace {

// A shuffle must reach every order; an off-by-one (Sattolo's variant, or never touching the
// first element) misses some of them entirely.
template <class ShuffleFn>
void expectEveryOrderOfThree(ShuffleFn shuffle) {
  // Three elements have 3! = 6 orders, so 600 rounds give about 100 each. The floor of 50 lies
  // more than five standard deviations (about 9) below that, yet still catches a strongly biased
  // shuffle.
  std::map<std::vector<int>, int> seen;
  for (int i = 0; i < 600; ++i) {
    std::vector<int> v{0, 1, 2};
    shuffle(v);
    // Comparing a sorted copy proves the result is a permutation, with nothing lost or duplicated,
    // before its order is counted.
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2}));
    ++seen[v];
  }
  EXPECT_EQ(seen.size(), 6u);
  for (const auto& [order, count] : seen) EXPECT_GT(count, 50) << "an order is far too rare";
}

TEST(CollectionsTest, ShuffleReachesEveryOrder) {
  ExtensionMethods::SetSeed(7);
  expectEveryOrderOfThree([](std::vector<int>& v) { ExtensionMethods::Shuffle(v); });
  expectEveryOrderOfThree([](std::vector<int>& v) { PgArrayExtensions::RandomSelf(v); });
}

TEST(CollectionsTest, SeedMakesShuffleRepeatable) {
  std::vector<int> a(20), b(20);
  std::iota(a.begin(), a.end(), 0);
  b = a;
  ExtensionMethods::SetSeed(42);
  ExtensionMethods::Shuffle(a);
  // Without this second seeding the next shuffle would continue the random sequence and give
  // another order.
  ExtensionMethods::SetSeed(42);
  ExtensionMethods::Shuffle(b);
  EXPECT_EQ(a, b);
  std::vector<int> empty;
  ExtensionMethods::Shuffle(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(CollectionsTest, ForEachVisitsInOrderAndReturnsTheSource) {
  std::vector<int> v{3, 1, 2};
  std::vector<int> visited;
  // The callback takes each element by reference: it records the old value, then its write lands
  // in the source vector.
  std::vector<int>& back = ExtensionMethods::ForEach(v, [&](int& x) {
    visited.push_back(x);
    x *= 10;
  });
  EXPECT_EQ(&back, &v);
  EXPECT_EQ(visited, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(v, (std::vector<int>{30, 10, 20}));
}

TEST(CollectionsTest, RandomCopyAndRemoveAt) {
  const std::vector<int> original{1, 2, 3, 4, 5};
  std::vector<int> shuffled = PgArrayExtensions::Random(original);
  EXPECT_EQ(original, (std::vector<int>{1, 2, 3, 4, 5}));
  // The order of the copy is arbitrary, so only its contents are compared.
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, original);

  EXPECT_EQ(PgArrayExtensions::RemoveAt(original, 0), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(PgArrayExtensions::RemoveAt(original, 2), (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(PgArrayExtensions::RemoveAt(original, 4), (std::vector<int>{1, 2, 3, 4}));
  // Five elements make 4 the last valid index. Index 5 must return the input unchanged and log
  // exactly one error.
  engine::LogCapture log;
  EXPECT_EQ(PgArrayExtensions::RemoveAt(original, 5), original);
  EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains("index 5"));
}

TEST(CollectionsTest, EnumHelpers) {
  const auto& all = PGEnumExtensions::GetAllItems<Fruit>();
  EXPECT_EQ(std::vector<Fruit>(all.begin(), all.end()), (std::vector<Fruit>{Fruit::Apple, Fruit::Pear, Fruit::Plum}));

  struct Case {
    Access value;
    std::vector<Access> selected;
  };
  // An item is selected when all its bits are in the value, so None (0) appears in each list. For
  // 5 = 4 | 1, Read and Execute match, but ReadWrite does not, since 5 & 3 is 1.
  const Case cases[] = {
      {Access::None, {Access::None}},
      {Access::Read, {Access::None, Access::Read}},
      {Access::ReadWrite, {Access::None, Access::Read, Access::Write, Access::ReadWrite}},
      {static_cast<Access>(5), {Access::None, Access::Read, Access::Execute}},
  };
  for (const Case& c : cases) {
    auto view = PGEnumExtensions::GetAllSelectedItems(c.value);
    static_assert(std::ranges::view<decltype(view)>, "GetAllSelectedItems is lazy");
    EXPECT_EQ(std::vector<Access>(view.begin(), view.end()), c.selected) << static_cast<unsigned>(c.value);
  }

  PGEnumExtensions::SetSeed(3);
  ExtensionMethods::SetSeed(3);
  // Sets keep distinct values only, so a size of 3 means each fruit was drawn at least once in 200
  // tries.
  std::set<Fruit> fromEnum, fromMethods;
  for (int i = 0; i < 200; ++i) {
    fromEnum.insert(PGEnumExtensions::RandomEnumValue<Fruit>());
    fromMethods.insert(ExtensionMethods::RandomEnumValue<Fruit>());
  }
  EXPECT_EQ(fromEnum.size(), 3u);
  EXPECT_EQ(fromMethods.size(), 3u);
}

}  // namespace
