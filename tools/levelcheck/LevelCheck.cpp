// Loads every level template headless and searches the player's inputs (where to drag the pin
// along the track, how long to wait, when to cut) by simulation until the level is won.
//
//   levelcheck [--assets DIR] [--report FILE] [--write-plans FILE] [--level N] [--quiet] [--jobs N]
//   levelcheck --verify [--assets DIR] [--jobs N]
//
// The trials run in --jobs worker processes (default: one per core); the report is the same
// with any number of them.
//
// --verify replays the plans stored in Maps/Plans.json instead of searching: each level's plan,
// and the plans just beside it (the pin a little to either side, the cut a little earlier and
// later), must win. That proves every level can be won, with a margin, in a few seconds.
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
#include "LevelLanes.h"
#include "WorkerPool.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
/// Levels searched side by side: enough that the cores idle at the end of one level's batch of
/// trials go to another level's.
constexpr int kLanes = 6;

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

// Every plan played on a fresh game of its own, across the pool's workers; results in plan order.
std::vector<Trial> playAll(levelcheck::WorkerPool& pool, const std::string& assets, int index,
                           const std::vector<app::Plan>& plans) {
  return pool.map<Trial>(plans.size(), [&](size_t i) { return play(assets, index, plans[i]); });
}

struct LevelShape {
  std::vector<std::pair<float, float>> spans;
  bool switches = false;
  bool movingSaws = false;
};

LevelShape shapeOf(const std::string& assets, int index) {
  engine::MemoryPrefsStore prefs;
  auto runtime = startLevel(assets, prefs, index);
  if (!runtime) return {};
  return {app::cuttingSpans(*runtime), app::hasSwitches(*runtime), app::hasMovingSaws(*runtime)};
}

// Margins a plan must keep to count as fair: its neighbours along the track (world units) and in
// time must win too.
constexpr float kPinMargin = 0.25f;
constexpr float kWaitMargin = 0.2f;

std::vector<app::Plan> neighbours(const app::Plan& plan, float trackLength) {
  const float dp = kPinMargin / std::max(trackLength, 1e-3f);
  std::vector<app::Plan> out(4, plan);
  out[0].pinTarget -= dp;
  out[1].pinTarget += dp;
  out[2].waitBeforeCut = std::max(0.0f, plan.waitBeforeCut - kWaitMargin);
  out[3].waitBeforeCut += kWaitMargin;
  return out;
}

float trackLengthOf(const std::string& assets, int index) {
  engine::MemoryPrefsStore prefs;
  auto runtime = startLevel(assets, prefs, index);
  return runtime ? app::finalTrackLength(*runtime) : 0.0f;
}

int countLevels(const std::string& assets) {
  engine::ComponentRegistry registry;
  engine::ResourceFolder folder(app::findAssetsDir(assets), registry);
  return ResourcesManager::CountMaps(folder);
}


int verifyPlans(levelcheck::WorkerPool& pool, const std::string& assets, int levels, std::optional<int> only) {
  const std::string path = assets + "/Maps/Plans.json";
  std::ifstream in(path);
  nlohmann::json plans = nlohmann::json::parse(in, nullptr, false);
  if (!in || plans.is_discarded() || !plans.is_object()) {
    std::fprintf(stderr, "levelcheck: cannot read the plans file %s\n", path.c_str());
    return 1;
  }
  bool ok = true;
  const auto t0 = std::chrono::steady_clock::now();
  for (int index = 0; index < levels; ++index) {
    if (only && *only != index) continue;
    const auto it = plans.find(std::to_string(index));
    if (it == plans.end() || !it->is_object() || !it->contains("pin") || !(*it)["pin"].is_number()) {
      std::printf("Map%-3d NO PLAN in %s\n", index, path.c_str());
      ok = false;
      continue;
    }
    app::Plan plan{(*it)["pin"].get<float>(), it->value("wait", 0.0f), it->value("via", -1.0f)};
    plan.startDelay = it->value("delay", 0.0f);
    std::vector<app::Plan> tries = neighbours(plan, trackLengthOf(assets, index));
    tries.insert(tries.begin(), plan);
    int wins = 0;
    std::string lost;
    for (const Trial& t : playAll(pool, assets, index, tries)) {
      const app::Plan& p = t.plan;
      if (t.outcome == app::Outcome::Won) {
        ++wins;
      } else if (lost.empty()) {
        lost = std::string(app::outcomeName(t.outcome)) + " at pin " + std::to_string(p.pinTarget) + " wait " +
               std::to_string(p.waitBeforeCut);
      }
    }
    const bool levelOk = wins == static_cast<int>(tries.size());
    ok = ok && levelOk;
    std::printf("Map%-3d %s  %d/%zu of the plan and its neighbours win%s%s\n", index, levelOk ? "ok  " : "FAIL", wins,
                tries.size(), lost.empty() ? "" : "; ", lost.c_str());
    std::fflush(stdout);
  }
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("verified %s in %.1fs: %s\n", only ? "1 level" : (std::to_string(levels) + " levels").c_str(), total,
              ok ? "every level can be won" : "SOME LEVELS FAIL");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets, reportPath, plansPath;
  std::optional<int> only;
  bool quiet = false;
  bool verbose = false;
  bool verify = false;
  int jobs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--assets") assets = next();
    else if (a == "--report") reportPath = next();
    else if (a == "--write-plans") plansPath = next();
    else if (a == "--level") only = std::atoi(next().c_str());
    else if (a == "--quiet") quiet = true;
    else if (a == "--verbose") verbose = true;
    else if (a == "--verify") verify = true;
    else if (a == "--jobs") jobs = std::atoi(next().c_str());
    else {
      std::fprintf(stderr, "levelcheck: unknown option '%s'\nusage: levelcheck [--assets DIR] [--report FILE] "
                           "[--write-plans FILE] [--level N] [--quiet] [--jobs N]\n", a.c_str());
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

  levelcheck::WorkerPool pool(jobs);
  if (verify) return verifyPlans(pool, assets, levels, only);
  // A few levels searched side by side; their trials share the pool's workers.
  levelcheck::LevelLanes lanes(only || pool.workers() == 1 ? 1 : kLanes);
  pool.shareTokens(lanes.lanes());

  nlohmann::json report = nlohmann::json::array();
  nlohmann::json plans = nlohmann::json::object();
  bool allSolvable = true;
  const auto t0 = std::chrono::steady_clock::now();
  for (int index = 0; index < levels; ++index) {
    if (only && *only != index) continue;
    if (lanes.inParent(index)) continue;
    const auto l0 = std::chrono::steady_clock::now();
    const LevelShape shape = shapeOf(assets, index);
    const auto& spans = shape.spans;
    // With switches, a plan may first hang the body against one at either end of the track.
    const std::vector<float> vias = shape.switches ? std::vector<float>{-1.0f, 0.0f, 1.0f} : std::vector<float>{-1.0f};
    // With travelling saws, when to start matters too: a plan may wait on the home screen.
    const std::vector<float> delays = shape.movingSaws ? std::vector<float>{0.0f, 0.7f, 1.4f} : std::vector<float>{0.0f};
    struct Row {
      float via, delay;
    };
    std::vector<Row> rows;
    for (float v : vias) {
      for (float d : delays) rows.push_back({v, d});
    }
    std::vector<float> positions;
    for (const auto& [a, b] : spans) {
      const int n = 7;
      for (int k = 0; k < n; ++k) positions.push_back(a + (b - a) * (static_cast<float>(k) + 0.5f) / n);
    }
    const std::vector<float> waits = {0.0f, 0.5f, 1.0f, 1.6f, 2.4f, 3.5f};
    std::vector<app::Plan> grid;
    for (const Row& r : rows) {
      for (float w : waits) {
        for (float p : positions) {
          app::Plan plan{p, w, r.via};
          plan.startDelay = r.delay;
          grid.push_back(plan);
        }
      }
    }
    // The naive plan: cut as soon as the pin is inside the first cutting area (played with the rest).
    if (!spans.empty()) grid.push_back({std::min(1.0f, spans.front().first + 0.01f), 0.0f});
    std::vector<Trial> trials = playAll(pool, assets, index, grid);
    std::optional<Trial> naive;
    if (!spans.empty()) {
      naive = trials.back();
      trials.pop_back();
    }
    if (verbose) {
      for (const Trial& t : trials) {
        std::printf("  via %.2f delay %.1f pin %.3f wait %.1f: %s\n", t.plan.via, t.plan.startDelay, t.plan.pinTarget,
                    t.plan.waitBeforeCut, app::outcomeName(t.outcome));
      }
    }
    const Trial* best = nullptr;
    float band = 0.0f;
    int wins = 0;

    // The chosen plan sits in the middle of the widest run of winning positions at one wait.
    const size_t per = positions.size();
    const float spacing = per > 1 ? positions[1] - positions[0] : 0.0f;
    for (size_t row = 0; per > 0 && row * per < trials.size(); ++row) {
      for (size_t k = 0; k < per;) {
        if (trials[row * per + k].outcome != app::Outcome::Won) {
          ++k;
          continue;
        }
        size_t j = k;
        while (j + 1 < per && trials[row * per + j + 1].outcome == app::Outcome::Won) ++j;
        const float run = positions[j] - positions[k] + spacing;
        if (run > band) {
          band = run;
          best = &trials[row * per + (k + j) / 2];
        }
        k = j + 1;
      }
    }
    for (const Trial& t : trials) wins += t.outcome == app::Outcome::Won ? 1 : 0;
    const float trackLength = trackLengthOf(assets, index);
    // Fairness: prefer a winning plan whose grid neighbours win too, and keep the first whose
    // close neighbours (kPinMargin, kWaitMargin) all win when played.
    bool fair = false;
    if (best) {
      const size_t nw = waits.size();
      auto wonAt = [&](size_t v, size_t w, size_t k) {
        return trials[(v * nw + w) * per + k].outcome == app::Outcome::Won;
      };
      std::vector<std::pair<int, const Trial*>> candidates;
      for (size_t v = 0; v < rows.size(); ++v) {
        for (size_t w = 0; w < nw; ++w) {
          for (size_t k = 0; k < per; ++k) {
            if (!wonAt(v, w, k)) continue;
            int score = 0;
            if (k > 0 && wonAt(v, w, k - 1)) ++score;
            if (k + 1 < per && wonAt(v, w, k + 1)) ++score;
            if (w > 0 && wonAt(v, w - 1, k)) ++score;
            if (w + 1 < nw && wonAt(v, w + 1, k)) ++score;
            candidates.emplace_back(score, &trials[(v * nw + w) * per + k]);
          }
        }
      }
      std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      // The first of the ten best candidates whose close neighbours all win; the candidates are
      // played a few at a time, enough to keep every worker busy.
      const size_t tried = std::min<size_t>(candidates.size(), 10);
      const size_t batch = std::max<size_t>(1, (static_cast<size_t>(pool.workers()) + 3) / 4);
      for (size_t from = 0; from < tried && !fair; from += batch) {
        const size_t to = std::min(tried, from + batch);
        std::vector<app::Plan> tries;
        for (size_t c = from; c < to; ++c) {
          for (const app::Plan& n : neighbours(candidates[c].second->plan, trackLength)) tries.push_back(n);
        }
        const std::vector<Trial> played = playAll(pool, assets, index, tries);
        for (size_t c = from, at = 0; c < to && !fair; ++c) {
          const size_t count = neighbours(candidates[c].second->plan, trackLength).size();
          bool all = true;
          for (size_t k = 0; k < count; ++k) all = all && played[at + k].outcome == app::Outcome::Won;
          at += count;
          if (all) {
            best = candidates[c].second;
            fair = true;
          }
        }
      }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - l0).count();
    const double share = trials.empty() ? 0.0 : static_cast<double>(wins) / static_cast<double>(trials.size());
    const bool naiveWins = naive && naive->outcome == app::Outcome::Won;
    if (!best || !fair) allSolvable = false;
    if (!quiet || !best) {
      if (best) {
        std::printf("Map%-3d solvable%s plan: %spin %.3f wait %.1fs  wins %d/%zu (%.0f%%)  band %.2fu  naive %s  (%.1fs)\n",
                    index, fair ? "   " : " (NO MARGIN)", best->plan.via < 0 ? "" : (best->plan.via < 0.5f ? "switch at start, " : "switch at end, "),
                    best->plan.pinTarget, best->plan.waitBeforeCut, wins, trials.size(), share * 100.0,
                    band * trackLength, naiveWins ? "wins" : "fails", secs);
      } else {
        std::printf("Map%-3d UNSOLVABLE  %zu plans tried, %zu cutting spans  naive %s  (%.1fs)\n", index,
                    trials.size(), spans.size(), naive ? app::outcomeName(naive->outcome) : "n/a", secs);
      }
      std::fflush(stdout);
    }
    nlohmann::json entry = {{"level", index}, {"solvable", best != nullptr}, {"tried", trials.size()},
                            {"wins", wins}, {"winShare", share}, {"naiveWins", naiveWins}, {"bandUnits", band * trackLength}, {"fair", fair},
                            {"seconds", secs}};
    if (best) {
      entry["plan"] = {{"pin", best->plan.pinTarget}, {"wait", best->plan.waitBeforeCut}, {"via", best->plan.via},
                       {"delay", best->plan.startDelay}};
      plans[std::to_string(index)] = entry["plan"];
    }
    report.push_back(entry);
    lanes.finish(index, report, plans, allSolvable);
  }
  lanes.collect(report, plans, allSolvable);
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("checked %d level(s) in %.1fs: %s\n", only ? 1 : levels, total,
              allSolvable ? "all solvable" : "SOME LEVELS CANNOT BE WON");
  if (!reportPath.empty()) std::ofstream(reportPath) << report.dump(1) << "\n";
  if (!plansPath.empty()) std::ofstream(plansPath) << plans.dump(1) << "\n";
  return allSolvable ? 0 : 1;
}
