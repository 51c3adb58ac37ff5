// How the levels look on screen, measured from the running game rather than by eye.
//
//   levellooks [--assets DIR] [--level N] [--report FILE] [--min-share S]
//       One line per level: the character's height on screen (hanging under the pin on the home
//       screen, as a share of the screen's height) and whether the level's content and the body
//       stay inside the screen and clear of the home screen's buttons. Exit code 1 when a level's
//       share is below --min-share (default 0.09).
//
//   levellooks --shots DIR [--levels 1,2,6] [--size WxH] [--assets DIR]
//       Plays each level (numbered from 1) with its stored plan, rendered offscreen, and writes
//       DIR/levelN-home.png, -play.png (just before the cut), -cut.png (just after it), -land.png
//       (the body landing, when it raises dust), -end.png (the end screen) and -sheet.png (all of
//       them side by side at half size).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LookMeasure.h"
#include "app/Autoplay.h"
#include "app/Autoplay.h"
#include "app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/render/Image.h"
#include "engine/render/WindowSize.h"
#include "engine/rope/Rope.h"
#include "game/levels/ResourcesManager.h"
#include "engine/graphics/ParticleSystem.h"
#include "game/mechanics/BodyEffects.h"
#include "game/mechanics/Player.h"
#include "game/session/Game.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Run {
  std::unique_ptr<engine::MemoryPrefsStore> prefs = std::make_unique<engine::MemoryPrefsStore>();
  std::unique_ptr<app::Runtime> runtime;
};

Run start(const std::string& assets, int level, std::optional<glm::ivec2> size) {
  Run r;
  r.prefs->setInt("LEVEL1", level);
  app::RuntimeConfig config;
  config.assetsDir = assets;
  config.prefs = r.prefs.get();
  if (size) {
    config.offscreenRendering = true;
    config.windowSize = std::make_pair(size->x, size->y);
  }
  r.runtime = std::make_unique<app::Runtime>(config);
  if (!r.runtime->loadScene("Scenes/Main")) r.runtime.reset();
  return r;
}

app::Plan planFor(app::Runtime& runtime, int level) {
  const nlohmann::json plans = app::loadPlans(runtime);
  app::Plan plan;
  const auto it = plans.find(std::to_string(level - 1));
  if (it != plans.end() && it->is_object()) {
    plan = {it->value("pin", 0.5f), it->value("wait", 0.0f), it->value("via", -1.0f)};
    plan.startDelay = it->value("delay", 0.0f);
  }
  return plan;
}

// Frame numbers of the moments worth a picture, found by playing the level once (the game is
// deterministic at a fixed frame length, so a second run meets them at the same frames).
struct Moments {
  long home = -1, play = -1, cut = -1, land = -1, end = -1;
};

Moments findMoments(const std::string& assets, int level) {
  Moments m;
  Run run = start(assets, level, std::nullopt);
  if (!run.runtime) return m;
  app::PlanRunner runner(*run.runtime, planFor(*run.runtime, level));
  long endAt = -1;
  for (long frame = 0; frame < 60 * 40; ++frame) {
    const app::Outcome o = runner.tick();
    Game* game = PGBehaviour::game();
    Player* player = PGBehaviour::player();
    if (game && game->state() == Game::States::Home && frame > 0) m.home = frame;  // the last home frame
    if (m.cut < 0 && game && game->state() == Game::States::Playing && player && !player->currentRope) m.cut = frame;
    BodyEffects* effects = player ? player->gameObject().getComponent<BodyEffects>() : nullptr;
    if (m.cut >= 0 && m.land < 0 && effects && effects->dustVFX && effects->dustVFX->isAlive()) m.land = frame + 4;
    if (endAt < 0 && o != app::Outcome::Running) endAt = frame;
    if (endAt >= 0 && frame >= endAt + 45) break;
    run.runtime->frame(kFrame);
  }
  if (m.home > 20) m.home -= 10;
  if (m.cut > 0) {
    m.play = m.cut - 12;
    m.cut += 5;
  }
  if (endAt > 0) m.end = endAt + 40;
  return m;
}

// The four pictures of a level side by side at half size, to look at in one go.
void writeSheet(const std::string& dir, int level) {
  std::vector<engine::PixelImage> images;
  for (const char* name : {"home", "play", "cut", "land", "end"}) {
    engine::PixelImage image;
    if (!engine::loadImage(dir + "/level" + std::to_string(level) + "-" + name + ".png", image)) return;
    images.push_back(std::move(image));
  }
  engine::PixelImage sheet;
  sheet.width = 0;
  sheet.height = 0;
  for (const auto& i : images) {
    sheet.width += i.width / 2 + 4;
    sheet.height = std::max(sheet.height, i.height / 2);
  }
  sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 40);
  int left = 0;
  for (const auto& i : images) {
    for (int y = 0; y < i.height / 2; ++y) {
      for (int x = 0; x < i.width / 2; ++x) {
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int k = 0; k < 4; ++k) sum += i.rgba[(static_cast<size_t>(2 * y + k / 2) * i.width + 2 * x + k % 2) * 4 + c];
          sheet.rgba[(static_cast<size_t>(y) * sheet.width + left + x) * 4 + c] = static_cast<uint8_t>(sum / 4);
        }
      }
    }
    left += i.width / 2 + 4;
  }
  engine::savePng(sheet, dir + "/level" + std::to_string(level) + "-sheet.png");
}

int shots(const std::string& assets, const std::string& dir, const std::vector<int>& levels, glm::ivec2 size) {
  int failures = 0;
  for (int level : levels) {
    const Moments m = findMoments(assets, level);
    Run run = start(assets, level, size);
    if (!run.runtime || !run.runtime->graphics().rendering()) {
      std::fprintf(stderr, "levellooks: no offscreen rendering (is SDL_VIDEODRIVER=offscreen usable?)\n");
      return 1;
    }
    app::PlanRunner runner(*run.runtime, planFor(*run.runtime, level));
    const std::pair<long, const char*> wanted[] = {
        {m.home, "home"}, {m.play, "play"}, {m.cut, "cut"}, {m.land, "land"}, {m.end, "end"}};
    long last = 0;
    for (const auto& w : wanted) last = std::max(last, w.first);
    for (long frame = 0; frame <= last; ++frame) {
      runner.tick();
      for (const auto& [at, name] : wanted) {
        if (at == frame) {
          run.runtime->graphics().requestScreenshot(dir + "/level" + std::to_string(level) + "-" + name + ".png");
        }
      }
      run.runtime->frame(kFrame);
    }
    for (const auto& [at, name] : wanted) {
      if (at < 0) {
        std::fprintf(stderr, "levellooks: level %d never reached its %s moment\n", level, name);
        ++failures;
      }
    }
    run.runtime.reset();
    writeSheet(dir, level);
    std::printf("level %d: home %ld, play %ld, cut %ld, land %ld, end %ld (%s)\n", level, m.home, m.play, m.cut, m.land, m.end,
                app::outcomeName(runner.outcome()));
    std::fflush(stdout);
  }
  return failures == 0 ? 0 : 1;
}

int table(const std::string& assets, std::optional<int> only, const std::string& reportPath, float minShare) {
  engine::ComponentRegistry registry;
  engine::ResourceFolder folder(app::findAssetsDir(assets), registry);
  const int levels = ResourcesManager::CountMaps(folder);
  nlohmann::json report = nlohmann::json::array();
  bool ok = levels > 0;
  float lowest = 1.0f;
  std::printf("level  map    body   body   content  body on  clear of\n");
  std::printf("               reset  hung   on screen screen  buttons\n");
  for (int index = 0; index < levels; ++index) {
    if (only && *only != index + 1) continue;
    Run run = start(assets, index + 1, std::nullopt);
    if (!run.runtime) {
      ok = false;
      continue;
    }
    run.runtime->frame(kFrame);
    const looks::Measure atReset = looks::measure(*run.runtime);
    // The same wait as a plan's look at the home screen: the body comes to hang still.
    for (double t = 0.0; t < app::PlanRunner::kHomeWait; t += kFrame) run.runtime->frame(kFrame);
    const looks::Measure hung = looks::measure(*run.runtime);
    const float share = std::min(atReset.bodyShare, hung.bodyShare);
    lowest = std::min(lowest, share);
    const bool levelOk = share + 1e-4f >= minShare && hung.contentOnScreen && hung.bodyOnScreen && hung.clearOfButtons;
    ok = ok && levelOk;
    std::printf("%5d  Map%-2d  %5.1f%%  %5.1f%%  %-9s %-8s %-8s%s%s\n", index + 1, index, 100.0f * atReset.bodyShare,
                100.0f * hung.bodyShare, hung.contentOnScreen ? "yes" : "NO", hung.bodyOnScreen ? "yes" : "NO",
                hung.clearOfButtons ? "yes" : "NO", levelOk ? "" : "   <-", hung.note.empty() ? "" : ("  " + hung.note).c_str());
    std::fflush(stdout);
    report.push_back({{"level", index + 1},
                      {"map", index},
                      {"bodyShareAtReset", atReset.bodyShare},
                      {"bodyShareHanging", hung.bodyShare},
                      {"bodyHeightPixels", hung.bodyPixels},
                      {"contentOnScreen", hung.contentOnScreen},
                      {"bodyOnScreen", hung.bodyOnScreen},
                      {"clearOfButtons", hung.clearOfButtons},
                      {"note", hung.note}});
  }
  std::printf("lowest body share %.1f%% (at least %.1f%% wanted): %s\n", 100.0f * lowest, 100.0f * minShare,
              ok ? "every level reads" : "SOME LEVELS FALL SHORT");
  if (!reportPath.empty()) {
    std::ofstream out(reportPath);
    out << report.dump(1) << "\n";
    if (!out) {
      std::fprintf(stderr, "levellooks: cannot write %s\n", reportPath.c_str());
      return 1;
    }
  }
  return ok ? 0 : 1;
}

std::vector<int> parseList(const std::string& text) {
  std::vector<int> out;
  std::stringstream s(text);
  std::string item;
  while (std::getline(s, item, ',')) {
    const int v = std::atoi(item.c_str());
    if (v > 0) out.push_back(v);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets, shotsDir, reportPath;
  std::vector<int> levels{1, 2, 6, 12, 20, 30};
  std::optional<int> only;
  glm::ivec2 size{540, 1163};
  float minShare = 0.09f;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--assets") assets = next();
    else if (a == "--shots") shotsDir = next();
    else if (a == "--levels") levels = parseList(next());
    else if (a == "--level") only = std::atoi(next().c_str());
    else if (a == "--report") reportPath = next();
    else if (a == "--min-share") minShare = static_cast<float>(std::atof(next().c_str()));
    else if (a == "--size") {
      const auto s = engine::parseWindowSize(next());
      if (!s) {
        std::fprintf(stderr, "levellooks: --size wants WxH\n");
        return 2;
      }
      size = *s;
    } else {
      std::fprintf(stderr, "levellooks: unknown option '%s'\nusage: levellooks [--assets DIR] [--level N] [--report FILE] "
                           "[--min-share S] | --shots DIR [--levels 1,2,6] [--size WxH]\n", a.c_str());
      return 2;
    }
  }
  engine::Log::setConsoleLevel(engine::LogLevel::Error);
  assets = app::findAssetsDir(assets);
  if (!shotsDir.empty()) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    return shots(assets, shotsDir, levels, size);
  }
  return table(assets, only, reportPath, minShare);
}
