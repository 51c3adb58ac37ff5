#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include <nlohmann/json.hpp>

namespace levelcheck {

/// Searches several levels side by side, each in a child process of its own (which plays its
/// trials on a WorkerPool of its own), so that the cores one level leaves idle at the end of a
/// batch go to another. The search loop stays as it is: at the top of a level, inParent() forks;
/// the parent goes on to the next level while the child searches this one and hands its report
/// entry, its plan and everything it printed back through finish(). collect() waits for the
/// children and merges their results in level order, so the output, the report and the plans are
/// the same as when the levels run one after the other. With one lane nothing forks.
class LevelLanes {
 public:
  explicit LevelLanes(int lanes);
  ~LevelLanes();
  LevelLanes(const LevelLanes&) = delete;
  LevelLanes& operator=(const LevelLanes&) = delete;

  int lanes() const { return lanes_; }
  /// True in the parent (the level now runs in a child; skip it), false where the level is to be
  /// searched: in the child, or everywhere with one lane.
  bool inParent(int level);
  /// In a child: hands over the level's report entry (the last of `report`), its plan and whether
  /// it was solvable, then ends the child. Nothing with one lane.
  void finish(int level, const nlohmann::json& report, const nlohmann::json& plans, bool solvable);
  /// In the parent: waits for every child; prints what each printed, appends its entry to
  /// `report`, sets its plan, and clears `allSolvable` for a level that is not (or whose child died).
  void collect(nlohmann::json& report, nlohmann::json& plans, bool& allSolvable);

 private:
  std::string file(int level, const char* kind) const;
  void waitForOne();

  int lanes_;
  std::string dir_;
  bool child_ = false;
  std::vector<int> levels_;
  std::vector<pid_t> running_;
};

}  // namespace levelcheck
