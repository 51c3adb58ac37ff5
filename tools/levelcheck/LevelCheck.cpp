// Loads every level template headless and searches the player's inputs (where to drag the pin
// along the track, how long to wait, when to cut) by simulation until the level is won.
//
//   levelcheck [--assets DIR] [--report FILE] [--write-plans FILE] [--level N] [--quiet]
//
// One line per level: solvable or not, the plan found, the share of tried plans that win, and
// whether the naive plan (cut as soon as the pin is in the first cutting area) wins. Exit code 1
// when a level cannot be won.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "game/levels/ResourcesManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Trial {
  app::Plan plan;
  app::Outcome outcome = app::Outcome::Running;
  double seconds = 0.0;
};

std::unique_ptr<app::Runtime> startLevel(const std::string& assets, engine::MemoryPrefsStore& prefs, int index) {
  prefs.deleteAll();
  prefs.setInt("LEVEL1", index + 1);
  app::RuntimeConfig config;
  config.assetsDir = assets;
  config.prefs = &prefs;
  auto runtime = std::make_unique<app::Runtime>(config);
  if (!runtime->loadScene("Scenes/Main")) return nullptr;
  runtime->frame(kFrame);
  return runtime;
}

Trial play(const std::string& assets, int index, const app::Plan& plan) {
  engine::MemoryPrefsStore prefs;
  Trial t{plan};
  auto runtime = startLevel(assets, prefs, index);
  if (!runtime) return t;
  app::PlanRunner runner(*runtime, plan);
  for (int frame = 0; frame < 60 * 40; ++frame) {
    if (runner.tick() != app::Outcome::Running) break;
    runtime->frame(kFrame);
  }
  t.outcome = runner.outcome() == app::Outcome::Running ? app::Outcome::TimedOut : runner.outcome();
  t.seconds = runtime->world().time().time;
  return t;
}

std::vector<std::pair<float, float>> spansOf(const std::string& assets, int index) {
  engine::MemoryPrefsStore prefs;
  auto runtime = startLevel(assets, prefs, index);
  return runtime ? app::cuttingSpans(*runtime) : std::vector<std::pair<float, float>>{};
}

int countLevels(const std::string& assets) {
  engine::ComponentRegistry registry;
  engine::ResourceFolder folder(app::findAssetsDir(assets), registry);
  return ResourcesManager::CountMaps(folder);
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets, reportPath, plansPath;
  std::optional<int> only;
  bool quiet = false;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--assets") assets = next();
    else if (a == "--report") reportPath = next();
    else if (a == "--write-plans") plansPath = next();
    else if (a == "--level") only = std::atoi(next().c_str());
    else if (a == "--quiet") quiet = true;
    else if (a == "--verbose") verbose = true;
    else {
      std::fprintf(stderr, "levelcheck: unknown option '%s'\nusage: levelcheck [--assets DIR] [--report FILE] "
                           "[--write-plans FILE] [--level N] [--quiet]\n", a.c_str());
      return 2;
    }
  }
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  assets = app::findAssetsDir(assets);
  const int levels = countLevels(assets);
  if (levels == 0) {
    std::fprintf(stderr, "levelcheck: no level templates under %s/Maps\n", assets.c_str());
    return 1;
  }

  nlohmann::json report = nlohmann::json::array();
  nlohmann::json plans = nlohmann::json::object();
  bool allSolvable = true;
  const auto t0 = std::chrono::steady_clock::now();
  for (int index = 0; index < levels; ++index) {
    if (only && *only != index) continue;
    const auto l0 = std::chrono::steady_clock::now();
    const auto spans = spansOf(assets, index);
    std::vector<float> positions;
    for (const auto& [a, b] : spans) {
      const int n = 7;
      for (int k = 0; k < n; ++k) positions.push_back(a + (b - a) * (static_cast<float>(k) + 0.5f) / n);
    }
    const std::vector<float> waits = {0.0f, 0.5f, 1.0f, 1.6f, 2.4f, 3.5f};
    std::vector<Trial> trials;
    for (float w : waits) {
      for (float p : positions) {
        trials.push_back(play(assets, index, {p, w}));
        if (verbose) std::printf("  pin %.3f wait %.1f: %s\n", p, w, app::outcomeName(trials.back().outcome));
      }
    }
    // The naive plan: cut as soon as the pin is inside the first cutting area.
    std::optional<Trial> naive;
    if (!spans.empty()) naive = play(assets, index, {std::min(1.0f, spans.front().first + 0.01f), 0.0f});

    int wins = 0;
    const Trial* best = nullptr;
    for (const Trial& t : trials) {
      if (t.outcome != app::Outcome::Won) continue;
      ++wins;
      // Prefer the plan in the middle of the widest run of winning positions at its wait.
      if (!best || t.plan.waitBeforeCut < best->plan.waitBeforeCut) best = &t;
    }
    // The band: consecutive winning positions at the chosen wait, in track fractions.
    float band = 0.0f;
    if (best) {
      const size_t per = positions.size();
      const size_t row = static_cast<size_t>(std::find(waits.begin(), waits.end(), best->plan.waitBeforeCut) - waits.begin());
      float bestRun = 0.0f;
      size_t bestMid = 0;
      for (size_t k = 0; k < per;) {
        if (trials[row * per + k].outcome != app::Outcome::Won) { ++k; continue; }
        size_t j = k;
        while (j + 1 < per && trials[row * per + j + 1].outcome == app::Outcome::Won) ++j;
        const float run = positions[j] - positions[k] + (per > 1 ? (positions[std::min(per - 1, k + 1)] - positions[k]) : 0.0f);
        if (run > bestRun) { bestRun = run; bestMid = (k + j) / 2; }
        k = j + 1;
      }
      band = bestRun;
      best = &trials[row * per + bestMid];
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - l0).count();
    const double share = trials.empty() ? 0.0 : static_cast<double>(wins) / static_cast<double>(trials.size());
    const bool naiveWins = naive && naive->outcome == app::Outcome::Won;
    if (!best) allSolvable = false;
    if (!quiet || !best) {
      if (best) {
        std::printf("Map%-3d solvable    plan: pin %.3f wait %.1fs  wins %d/%zu (%.0f%%)  band %.3f  naive %s  (%.1fs)\n",
                    index, best->plan.pinTarget, best->plan.waitBeforeCut, wins, trials.size(), share * 100.0,
                    band, naiveWins ? "wins" : "fails", secs);
      } else {
        std::printf("Map%-3d UNSOLVABLE  %zu plans tried, %zu cutting spans  naive %s  (%.1fs)\n", index,
                    trials.size(), spans.size(), naive ? app::outcomeName(naive->outcome) : "n/a", secs);
      }
      std::fflush(stdout);
    }
    nlohmann::json entry = {{"level", index}, {"solvable", best != nullptr}, {"tried", trials.size()},
                            {"wins", wins}, {"winShare", share}, {"naiveWins", naiveWins}, {"band", band},
                            {"seconds", secs}};
    if (best) {
      entry["plan"] = {{"pin", best->plan.pinTarget}, {"wait", best->plan.waitBeforeCut}};
      plans[std::to_string(index)] = entry["plan"];
    }
    report.push_back(entry);
  }
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("checked %d level(s) in %.1fs: %s\n", only ? 1 : levels, total,
              allSolvable ? "all solvable" : "SOME LEVELS CANNOT BE WON");
  if (!reportPath.empty()) std::ofstream(reportPath) << report.dump(1) << "\n";
  if (!plansPath.empty()) std::ofstream(plansPath) << plans.dump(1) << "\n";
  return allSolvable ? 0 : 1;
}
