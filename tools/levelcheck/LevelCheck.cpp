// Loads every level template headless and searches the player's inputs (where to drag the pin
// along the track, how long to wait, when to cut) by simulation until the level is won.
//
//   levelcheck [--assets DIR] [--report FILE] [--write-plans FILE] [--level N] [--quiet] [--verbose] [--jobs N]
//   levelcheck --verify [--assets DIR] [--level N] [--jobs N]
//
// The trials run in --jobs worker processes (default: one per core); the report is the same
// with any number of them.
//
// The search prints one line per level: the plan found, the share of tried plans that win, the
// share of those that end (won or lost) within 10 s of the cut, the rope's stretch under the plan,
// whether the naive plan (cut as soon as the pin is in the first cutting area) wins, and what a
// button of the home screen covers. It also picks a plan that loses, for playing a level after a
// loss.
//
// --verify replays the plans stored in Maps/Plans.json instead of searching. Each level's plan and
// its margins must win and end within 10 s of the cut: the pin a little to either side, the cut a
// little earlier and later, Play pressed 0.2 s earlier and later and one to five frames later (the
// phase of the physics steps), where no saw travels no wait or a long one on the home screen, and
// the plan played after a Back (the pin dragged 5 m) or a loss. Its losing plan must lose, its rope
// stretch no more than 3% while hanging and 8% at any moment, and the home screen must show the
// finish and the dangers. Then the thirty levels are played in a row from a fresh store, as the
// autoplay plays them, with a loss or a Back before some of them: each must be won at its first
// attempt. Exit code 1 when something fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HomeLayout.h"
#include "LevelLanes.h"
#include "WorkerPool.h"
#include "app/App.h"
#include "app/Autoplay.h"
#include "app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "game/levels/DataManager.h"
#include "game/levels/ResourcesManager.h"
#include "game/session/Game.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
/// Every tried plan must end, won or lost, this soon after its cut.
constexpr double kEndsWithin = 10.0;
/// How far a level's winning plan may stretch its rope: the whole rope while it hangs, and any
/// piece of it at any moment.
constexpr float kMaxHangingStretch = 0.03f;
constexpr float kMaxPlayingStretch = 0.08f;
/// Levels searched side by side: enough that the cores idle at the end of one level's batch of
/// trials go to another level's.
constexpr int kLanes = 6;

struct Trial {
  app::Plan plan;
  app::Outcome outcome = app::Outcome::Running;
  double cutAt = -1.0;
  double cutToEnd = -1.0;
  app::RopeStretch stretch;
  bool cut() const { return cutAt >= 0.0; }
  bool ended() const { return cutToEnd >= 0.0 && cutToEnd <= kEndsWithin; }
};

std::unique_ptr<app::Runtime> startRuntime(const std::string& assets, engine::MemoryPrefsStore& prefs) {
  app::RuntimeConfig config;
  config.assetsDir = assets;
  config.prefs = &prefs;
  auto runtime = std::make_unique<app::Runtime>(config);
  if (!runtime->loadScene("Scenes/Main")) return nullptr;
  runtime->frame(kFrame);
  return runtime;
}

std::unique_ptr<app::Runtime> startLevel(const std::string& assets, engine::MemoryPrefsStore& prefs, int index) {
  prefs.deleteAll();
  prefs.setInt("LEVEL1", index + 1);
  return startRuntime(assets, prefs);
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
  t.cutAt = runner.cutAt();
  t.cutToEnd = runner.cutToEnd();
  t.stretch = runner.stretch();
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
  float sawPeriod = 0.0f;
  float trackLength = 0.0f;
  std::vector<levelcheck::Covered> covered;
};

/// Screens the home screen must show the level on: the portrait reference and a taller phone.
constexpr int kScreens[][2] = {{1248, 2688}, {1080, 2400}};

LevelShape shapeOf(const std::string& assets, int index) {
  engine::MemoryPrefsStore prefs;
  auto runtime = startLevel(assets, prefs, index);
  if (!runtime) return {};
  const float period = app::sawPeriod(*runtime);
  LevelShape shape{app::cuttingSpans(*runtime), app::hasSwitches(*runtime), period > 0.0f, period,
                   app::finalTrackLength(*runtime), {}};
  for (const auto& s : kScreens) {
    for (const levelcheck::Covered& c : levelcheck::coveredOnHome(*runtime, s[0], s[1])) {
      shape.covered.push_back({c.button + " at " + std::to_string(s[0]) + "x" + std::to_string(s[1]), c.what});
    }
  }
  return shape;
}

std::string coveredText(const std::vector<levelcheck::Covered>& covered) {
  std::string out;
  for (const auto& c : covered) out += (out.empty() ? "" : ", ") + c.button + " covers " + c.what;
  return out;
}

std::string percent(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f%%", v * 100.0);
  return b;
}

// Margins a plan must keep to count as fair: its neighbours along the track (world units) and in
// time must win too.
constexpr float kPinMargin = 0.25f;
constexpr float kWaitMargin = 0.2f;
constexpr float kPlayMargin = 0.2f;

std::vector<app::Plan> neighbours(const app::Plan& plan, float trackLength) {
  const float dp = kPinMargin / std::max(trackLength, 1e-3f);
  std::vector<app::Plan> out(4, plan);
  out[0].pinTarget -= dp;
  out[1].pinTarget += dp;
  out[2].waitBeforeCut = std::max(0.0f, plan.waitBeforeCut - kWaitMargin);
  out[3].waitBeforeCut += kWaitMargin;
  return out;
}

// The moment Play is pressed, and how long the player looked at the home screen before. Pressing
// it a frame or a few later also shifts the physics steps against the frames (60 frames and 50
// steps a second: six phases), which a plan must not depend on. Where no saw travels the body is
// reset at Play, so the home wait may not matter either (from a quick tap, 0.1 s after the home
// screen came up, to a long look).
std::vector<app::Plan> momentNeighbours(const app::Plan& plan, bool movingSaws) {
  std::vector<app::Plan> out(2, plan);
  out[0].startDelay = std::max(static_cast<float>(-app::PlanRunner::kHomeWait), plan.startDelay - kPlayMargin);
  out[1].startDelay += kPlayMargin;
  for (int frames = 1; frames < 6; ++frames) {
    out.push_back(plan);
    out.back().startDelay += static_cast<float>(frames * kFrame);
  }
  if (!movingSaws) {
    out.push_back(plan);
    out.back().startDelay = static_cast<float>(0.1 - app::PlanRunner::kHomeWait);
    out.push_back(plan);
    out.back().startDelay = plan.startDelay + 3.0f;
  }
  return out;
}

// A losing plan must lose whatever the phase of the physics steps.
bool losesAlways(const std::string& assets, int index, const app::Plan& plan) {
  if (play(assets, index, plan).outcome != app::Outcome::Lost) return false;
  for (int frames = 1; frames < 6; ++frames) {
    app::Plan shifted = plan;
    shifted.startDelay += static_cast<float>(frames * kFrame);
    if (play(assets, index, shifted).outcome != app::Outcome::Lost) return false;
  }
  return true;
}

// One play of a margin: a plan, on a fresh start or after a setback at the same level (Back after
// dragging the pin 5 m, or a loss), as the autoplay plays it.
struct Try {
  app::Plan plan;
  app::Rehearsal::Kind after = app::Rehearsal::Kind::None;
};

Trial playTry(const std::string& assets, int index, const Try& t, const nlohmann::json& lose) {
  if (t.after == app::Rehearsal::Kind::None) return play(assets, index, t.plan);
  engine::MemoryPrefsStore prefs;
  Trial out{t.plan};
  out.outcome = app::Outcome::TimedOut;
  auto runtime = startLevel(assets, prefs, index);
  if (!runtime) return out;
  nlohmann::json plans = {{std::to_string(index), app::toJson(t.plan)}};
  if (lose.is_object()) plans[std::to_string(index)]["lose"] = lose;
  app::AutoplayDriver driver(*runtime, plans, [&](int) { return app::Rehearsal{t.after, 5.0f}; });
  driver.setPrinting(false);
  for (int frame = 0; frame < 60 * 60 && driver.attempts().size() < 2; ++frame) {
    driver.tick();
    runtime->frame(kFrame);
  }
  if (driver.attempts().size() < 2) return out;
  const app::Attempt& a = driver.attempts()[1];
  out.outcome = a.outcome;
  out.cutToEnd = a.cutToEnd;
  out.cutAt = a.cutToEnd >= 0.0 ? 0.0 : -1.0;
  out.stretch = a.stretch;
  return out;
}

// Everything a plan must also win with to count as fair.
std::vector<Try> margins(const app::Plan& plan, float trackLength, bool movingSaws) {
  std::vector<Try> out;
  for (const app::Plan& p : neighbours(plan, trackLength)) out.push_back({p});
  for (const app::Plan& p : momentNeighbours(plan, movingSaws)) out.push_back({p});
  out.push_back({plan, app::Rehearsal::Kind::Back});
  out.push_back({plan, app::Rehearsal::Kind::Loss});
  return out;
}

int countLevels(const std::string& assets) {
  engine::ComponentRegistry registry;
  engine::ResourceFolder folder(app::findAssetsDir(assets), registry);
  return ResourcesManager::CountMaps(folder);
}

std::string describe(const app::Plan& p) {
  char b[160];
  std::snprintf(b, sizeof b, "pin %.3f wait %.2f delay %.2f%s", p.pinTarget, p.waitBeforeCut, p.startDelay,
                p.via < 0 ? "" : (p.via < 0.5f ? " via start" : " via end"));
  return b;
}

std::string describe(const Try& t) {
  return describe(t.plan) + (t.after == app::Rehearsal::Kind::None ? "" : std::string(" after a ") +
                                                                        app::rehearsalName(t.after));
}

// Who plays what before its first attempt in the run in a row: a loss as played, a death, or Back
// after moving the pin 0, 2, 5 or 6 m, spread over the levels; the others are played straight away.
app::Rehearsal rehearsalInARow(int level) {
  app::Rehearsal r;
  if (level % 3 == 2) r.kind = level % 2 == 0 ? app::Rehearsal::Kind::Loss : app::Rehearsal::Kind::Death;
  if (level % 3 == 0) {
    r.kind = app::Rehearsal::Kind::Back;
    constexpr float metres[] = {0.0f, 2.0f, 5.0f, 6.0f};
    r.backMetres = metres[(level / 3) % 4];
  }
  return r;
}

bool playInARow(const std::string& assets, const nlohmann::json& plans, int levels) {
  engine::MemoryPrefsStore prefs;  // a fresh store: level 1 first
  auto runtime = startRuntime(assets, prefs);
  if (!runtime) return false;
  app::AutoplayDriver driver(*runtime, plans, rehearsalInARow);
  driver.setPrinting(false);
  // Until the home screen of the level after the last (Next pressed once the win was recorded).
  const auto pastLast = [&] {
    return PGBehaviour::dataManager() && PGBehaviour::dataManager()->GetLevel() > levels && PGBehaviour::game() &&
           PGBehaviour::game()->state() == Game::States::Home;
  };
  for (long frame = 0; frame < 60L * 60 * levels && !pastLast(); ++frame) {
    driver.tick();
    runtime->frame(kFrame);
  }
  bool ok = true;
  for (const app::Attempt& a : driver.attempts()) {
    const bool rehearsalOk = a.rehearsal == app::Rehearsal::Kind::None ||
                             ((a.rehearsal == app::Rehearsal::Kind::Loss || a.rehearsal == app::Rehearsal::Kind::Death) &&
                              a.outcome == app::Outcome::Lost) ||
                             // Dragging the pin may end the level before Back (a saw cuts the rope).
                             (a.rehearsal == app::Rehearsal::Kind::Back &&
                              (a.outcome == app::Outcome::Abandoned || a.outcome == app::Outcome::Lost));
    const bool good = a.rehearsal == app::Rehearsal::Kind::None ? a.first && a.outcome == app::Outcome::Won : rehearsalOk;
    ok = ok && good;
    std::printf("  in a row: level %-3d Map%-3d %-4s %-9s%s\n", a.level, a.map, app::rehearsalName(a.rehearsal),
                app::outcomeName(a.outcome), good ? "" : "  FAIL");
  }
  const int row = driver.firstAttemptWinsInARow();
  ok = ok && row >= levels;
  std::printf("in a row from a fresh store: %d of %d levels won at the first attempt%s\n", row, levels,
              ok ? "" : "  FAIL");
  return ok;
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
    const app::Plan plan = app::planFrom(*it);
    const LevelShape shape = shapeOf(assets, index);
    const nlohmann::json lose = it->value("lose", nlohmann::json());
    std::vector<Try> tries = margins(plan, shape.trackLength, shape.movingSaws);
    tries.insert(tries.begin(), Try{plan});
    int wins = 0, ended = 0;
    std::string lost;
    app::RopeStretch stretch;
    const std::vector<Trial> played =
        pool.map<Trial>(tries.size(), [&](size_t i) { return playTry(assets, index, tries[i], lose); });
    for (size_t k = 0; k < tries.size(); ++k) {
      const Trial& t = played[k];
      if (k == 0) stretch = t.stretch;
      ended += t.ended() ? 1 : 0;
      if (t.outcome == app::Outcome::Won) {
        ++wins;
      } else if (lost.empty()) {
        lost = std::string(app::outcomeName(t.outcome)) + " at " + describe(tries[k]);
      }
    }
    // Without a losing plan, a loss is played as a death.
    const bool loses = !lose.is_object() || losesAlways(assets, index, app::planFrom(lose));
    const bool stretchOk = stretch.hanging <= kMaxHangingStretch && stretch.pieces <= kMaxPlayingStretch;
    const bool levelOk = wins == static_cast<int>(tries.size()) && ended == static_cast<int>(tries.size()) && loses &&
                         stretchOk && shape.covered.empty();
    ok = ok && levelOk;
    std::printf("Map%-3d %s  %d/%zu win  ends %3.0f%%  losing plan %s  stretch hanging %s, playing %s, element %s%s%s%s%s%s\n",
                index, levelOk ? "ok  " : "FAIL", wins, tries.size(), 100.0 * ended / static_cast<double>(tries.size()),
                !lose.is_object() ? "none" : loses ? "loses" : "DOES NOT LOSE", percent(stretch.hanging).c_str(), percent(stretch.pieces).c_str(),
                percent(stretch.element).c_str(), stretchOk ? "" : " (TOO MUCH)", lost.empty() ? "" : "; ", lost.c_str(),
                shape.covered.empty() ? "" : "; home screen: ", coveredText(shape.covered).c_str());
    std::fflush(stdout);
  }
  if (!only) ok = playInARow(assets, plans, levels) && ok;
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("verified %s in %.1fs: %s\n", only ? "1 level" : (std::to_string(levels) + " levels").c_str(), total,
              ok ? "every level can be won, also in a row" : "SOME LEVELS FAIL");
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
                           "[--write-plans FILE] [--level N] [--quiet] [--verbose] [--verify] [--jobs N]\n", a.c_str());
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

  // Every template must be one the game plays: it names each one it would leave out.
  if (!app::checkLevelCatalogue(assets).empty()) {
    std::fprintf(stderr, "levelcheck: some level templates cannot be played (see above)\n");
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
    // With travelling saws, when to start matters too: a plan may wait on the home screen, for
    // up to one period of the saws.
    std::vector<float> delays{0.0f};
    for (int k = 1; shape.movingSaws && k < 6; ++k) delays.push_back(shape.sawPeriod * static_cast<float>(k) / 6.0f);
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
        std::printf("  via %.2f delay %.1f pin %.3f wait %.1f: %s, %.2f s after the cut\n", t.plan.via,
                    t.plan.startDelay, t.plan.pinTarget, t.plan.waitBeforeCut, app::outcomeName(t.outcome), t.cutToEnd);
      }
    }

    // The chosen plan sits in the middle of the widest run of winning positions at one wait.
    const size_t per = positions.size();
    const size_t nw = waits.size();
    const float spacing = per > 1 ? positions[1] - positions[0] : 0.0f;
    const Trial* best = nullptr;
    float band = 0.0f;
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
    int wins = 0, cuts = 0, ended = 0;
    for (const Trial& t : trials) {
      wins += t.outcome == app::Outcome::Won ? 1 : 0;
      cuts += t.cut() ? 1 : 0;
      ended += t.cut() && t.ended() ? 1 : 0;
    }
    auto at = [&](size_t v, size_t w, size_t k) -> const Trial& { return trials[(v * nw + w) * per + k]; };
    // The losing plan: of those whose neighbours along the track lose too, one that loses soonest
    // after its cut and whatever the phase of the physics steps; none where no such plan exists
    // (a loss is then played as a death).
    std::vector<std::pair<int, const Trial*>> losing;
    for (size_t v = 0; v < rows.size(); ++v) {
      for (size_t w = 0; w < nw; ++w) {
        for (size_t k = 0; k < per; ++k) {
          const Trial& t = at(v, w, k);
          if (t.outcome != app::Outcome::Lost || !t.cut()) continue;
          const int score = (k > 0 && at(v, w, k - 1).outcome == app::Outcome::Lost ? 1 : 0) +
                            (k + 1 < per && at(v, w, k + 1).outcome == app::Outcome::Lost ? 1 : 0);
          losing.emplace_back(score, &t);
        }
      }
    }
    std::stable_sort(losing.begin(), losing.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second->cutToEnd < b.second->cutToEnd;
    });
    const Trial* lose = nullptr;
    for (size_t c = 0; c < losing.size() && c < 5 && !lose; ++c) {
      if (losesAlways(assets, index, losing[c].second->plan)) lose = losing[c].second;
    }
    // Fairness: prefer a winning plan whose grid neighbours win too, and keep the first whose
    // margins (the pin, the cut and the Play moment a little off, and a Back or a loss before)
    // all win when played.
    bool fair = false;
    if (best) {
      std::vector<std::pair<int, const Trial*>> candidates;
      for (size_t v = 0; v < rows.size(); ++v) {
        for (size_t w = 0; w < nw; ++w) {
          for (size_t k = 0; k < per; ++k) {
            if (at(v, w, k).outcome != app::Outcome::Won) continue;
            int score = 0;
            if (k > 0 && at(v, w, k - 1).outcome == app::Outcome::Won) ++score;
            if (k + 1 < per && at(v, w, k + 1).outcome == app::Outcome::Won) ++score;
            if (w > 0 && at(v, w - 1, k).outcome == app::Outcome::Won) ++score;
            if (w + 1 < nw && at(v, w + 1, k).outcome == app::Outcome::Won) ++score;
            candidates.emplace_back(score, &at(v, w, k));
          }
        }
      }
      std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      // The candidates are played a few at a time, enough to keep every worker busy.
      const nlohmann::json loseJson = lose ? app::toJson(lose->plan) : nlohmann::json();
      auto nearOf = [&](const app::Plan& plan) { return margins(plan, shape.trackLength, shape.movingSaws); };
      const size_t tried = std::min<size_t>(candidates.size(), 24);
      const size_t batch = std::max<size_t>(1, (static_cast<size_t>(pool.workers()) + 3) / 4);
      for (size_t from = 0; from < tried && !fair; from += batch) {
        const size_t to = std::min(tried, from + batch);
        std::vector<Try> tries;
        for (size_t c = from; c < to; ++c) {
          for (const Try& n : nearOf(candidates[c].second->plan)) tries.push_back(n);
        }
        const std::vector<Trial> played =
            pool.map<Trial>(tries.size(), [&](size_t i) { return playTry(assets, index, tries[i], loseJson); });
        for (size_t c = from, offset = 0; c < to && !fair; ++c) {
          const size_t count = nearOf(candidates[c].second->plan).size();
          bool all = true;
          for (size_t k = 0; k < count; ++k) all = all && played[offset + k].outcome == app::Outcome::Won;
          offset += count;
          if (all) {
            best = candidates[c].second;
            fair = true;
          }
        }
      }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - l0).count();
    const double share = trials.empty() ? 0.0 : static_cast<double>(wins) / static_cast<double>(trials.size());
    const double endsShare = cuts == 0 ? 0.0 : static_cast<double>(ended) / static_cast<double>(cuts);
    const bool naiveWins = naive && naive->outcome == app::Outcome::Won;
    if (!best || !fair || !shape.covered.empty()) allSolvable = false;
    if (!quiet || !best) {
      if (best) {
        std::printf("Map%-3d solvable%s plan: %s  wins %d/%zu (%.0f%%)  ends %.0f%% of %d cuts  band %.2fu  stretch "
                    "hanging %s, playing %s, element %s  losing plan %s  naive %s%s%s  (%.1fs)\n",
                    index, fair ? "   " : " (NO MARGIN)", describe(best->plan).c_str(), wins, trials.size(),
                    share * 100.0, endsShare * 100.0, cuts, band * shape.trackLength,
                    percent(best->stretch.hanging).c_str(), percent(best->stretch.pieces).c_str(),
                    percent(best->stretch.element).c_str(), lose ? describe(lose->plan).c_str() : "none (a death)",
                    naiveWins ? "wins" : "fails", shape.covered.empty() ? "" : "  home screen: ",
                    coveredText(shape.covered).c_str(), secs);
      } else {
        std::printf("Map%-3d UNSOLVABLE  %zu plans tried, %zu cutting spans  naive %s  (%.1fs)\n", index,
                    trials.size(), spans.size(), naive ? app::outcomeName(naive->outcome) : "n/a", secs);
      }
      std::fflush(stdout);
    }
    nlohmann::json covered = nlohmann::json::array();
    for (const auto& c : shape.covered) covered.push_back({{"button", c.button}, {"covers", c.what}});
    nlohmann::json entry = {{"level", index}, {"solvable", best != nullptr}, {"tried", trials.size()},
                            {"wins", wins}, {"winShare", share}, {"cuts", cuts}, {"endsWithin10sShare", endsShare},
                            {"naiveWins", naiveWins}, {"bandUnits", band * shape.trackLength}, {"fair", fair},
                            {"homeScreenCovers", covered}, {"seconds", secs}};
    if (best) {
      entry["plan"] = app::toJson(best->plan);
      entry["stretch"] = {{"hanging", best->stretch.hanging}, {"playing", best->stretch.pieces},
                          {"element", best->stretch.element}};
      plans[std::to_string(index)] = entry["plan"];
      if (lose) plans[std::to_string(index)]["lose"] = app::toJson(lose->plan);
    }
    if (lose) entry["lose"] = app::toJson(lose->plan);
    report.push_back(entry);
    lanes.finish(index, report, plans, allSolvable);
  }
  lanes.collect(report, plans, allSolvable);
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("checked %d level(s) in %.1fs: %s\n", only ? 1 : levels, total,
              allSolvable ? "all solvable" : "SOME LEVELS CANNOT BE WON, OR LACK A MARGIN OR A CLEAR HOME SCREEN");
  if (!reportPath.empty()) std::ofstream(reportPath) << report.dump(1) << "\n";
  if (!plansPath.empty()) std::ofstream(plansPath) << plans.dump(1) << "\n";
  return allSolvable ? 0 : 1;
}
