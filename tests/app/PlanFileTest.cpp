/*
 * Runs plan text and plan files through the parser and checks its three outputs: the table of
 * plans, the list of problems and the error string. A bad entry costs only itself: it becomes a
 * line in `problems`, and the parse still returns true. Text that is not a JSON object, or a file
 * that cannot be read, makes the call return false with a single error and an empty table. The
 * last test reads the plan file among the game's assets.
 */
#include "app/PlanFile.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(PlanFile, ReadsEveryValidEntryAndNamesTheFileEntryAndFieldOfEachBadOne) {
  const std::string text = R"({
    "0": {"pin": 0.25, "wait": 1.5, "via": -1, "delay": 0.7},
    "1": {"pin": 1},
    "2": {"pin": "abc"},
    "3": {"wait": 1},
    "4": {"pin": 0.5, "wait": -1},
    "5": {"pin": 0.5, "via": 2},
    "6": [0.5],
    "07": {"pin": 0.5},
    "-1": {"pin": 0.5},
    "x": {"pin": 0.5},
    "100001": {"pin": 0.5},
    "8": {"pin": 0.5, "delay": 1e300},
    "9": {"pin": 0.5, "note": "ignored"}
  })";
  PlanTable plans;
  std::vector<std::string> problems;
  std::string error;
  ASSERT_TRUE(parsePlans(text, "Maps/Plans.json", plans, problems, error)) << error;

  // Of the 13 entries, "0", "1" and "9" are kept; the other ten give one problem each, listed
  // below.
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_FLOAT_EQ(plans.at(0).pinTarget, 0.25f);
  EXPECT_FLOAT_EQ(plans.at(0).waitBeforeCut, 1.5f);
  // -1 is the lowest `via` allowed, so this also checks that the range includes its end.
  EXPECT_FLOAT_EQ(plans.at(0).via, -1.0f);
  EXPECT_FLOAT_EQ(plans.at(0).startDelay, 0.7f);
  EXPECT_FLOAT_EQ(plans.at(1).pinTarget, 1.0f);
  EXPECT_FLOAT_EQ(plans.at(1).waitBeforeCut, 0.0f) << "absent values keep their defaults";
  EXPECT_EQ(plans.count(9), 1u) << "other keys are ignored";

  // The order is that of the keys compared as text, not as numbers or as written above: "100001"
  // comes before "2". Whole vectors are compared, so a changed order or an additional message
  // fails too.
  const std::vector<std::string> expected = {
      R"(Maps/Plans.json: entry "-1": expected a template index from 0 to 100000)",
      R"(Maps/Plans.json: entry "07": expected a template index from 0 to 100000)",
      R"(Maps/Plans.json: entry "100001": expected a template index from 0 to 100000)",
      R"(Maps/Plans.json: entry "2": field 'pin': expected a number from 0 to 1, got string "abc")",
      R"(Maps/Plans.json: entry "3": field 'pin' is missing)",
      R"(Maps/Plans.json: entry "4": field 'wait': expected a number from 0 to 600, got number -1)",
      R"(Maps/Plans.json: entry "5": field 'via': expected a number from -1 to 1, got number 2)",
      R"(Maps/Plans.json: entry "6": expected an object, got array [0.5])",
      R"(Maps/Plans.json: entry "8": field 'delay': expected a number from 0 to 600, got number 1e+300)",
      R"(Maps/Plans.json: entry "x": expected a template index from 0 to 100000)",
  };
  EXPECT_EQ(problems, expected);
}

TEST(PlanFile, AFileThatIsNotAnObjectOfPlansIsOneError) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "Plans.json: JSON parse error at line 1, column 1"},
      {"[1, 2]", "Plans.json: expected an object of plans by level template index, got array [1,2]"},
      {"{\"4\": ", "Plans.json: JSON parse error"},
      {"\"plans\"", "Plans.json: expected an object of plans"},
  };
  for (const Case& c : cases) {
    PlanTable plans;
    std::vector<std::string> problems;
    std::string error;
    EXPECT_FALSE(parsePlans(c.text, "Plans.json", plans, problems, error)) << c.text;
    // `rfind(x, 0) == 0` means "starts with x", so a case may give just the beginning of its
    // message.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_TRUE(plans.empty());
  }
}

TEST(PlanFile, AFileThatCannotBeReadIsOneErrorNamingTheFile) {
  const std::string missing = testing::TempDir() + "/no-such-folder/Plans.json";
  std::string text = "left over";
  std::string error;
  EXPECT_FALSE(readPlanText(missing, text, error));
  EXPECT_EQ(error.rfind(missing + ": ", 0), 0u) << error;
  PlanTable plans;
  std::vector<std::string> problems;
  // Cleared so that the next check cannot pass on the message left by `readPlanText`.
  error.clear();
  EXPECT_FALSE(readPlanFile(missing, plans, problems, error));
  EXPECT_EQ(error.rfind(missing + ": ", 0), 0u) << error;
  EXPECT_TRUE(plans.empty());
}

TEST(PlanFile, TheGamesOwnPlansAllRead) {
  const char* src = std::getenv("SNIPDROP_SOURCE_DIR");
  PlanTable plans;
  std::vector<std::string> problems;
  std::string error;
  ASSERT_TRUE(readPlanFile(std::string(src ? src : ".") + "/assets/Maps/Plans.json", plans, problems, error)) << error;
  // The message is evaluated only when the check fails, so `front()` is not called on an empty
  // list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(plans.size(), 30u);
}

}  // namespace
}  // namespace app
