// Tween stepping cost and heap use: 200 running tweens per frame, as in a busy level (saws
// spinning and travelling, switches, interface fades), and the completion-chained loops of the
// tutorial finger.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

namespace {

std::atomic<uint64_t> gAllocations{0};

}  // namespace

// Counting global allocator: every operator new form funnels through these two. Not inlined, so
// the compiler cannot pair a malloc seen through it with a delete elsewhere and warn.
[[gnu::noinline]] void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::Ease;
using engine::LoopType;

constexpr int kTweens = 200;
constexpr float kFrame = 1.0f / 60.0f;

class Holder : public engine::Behaviour {
 public:
  float alpha = 1.0f;
};

/// A scene of kTweens endless tweens of every kind the game runs for long stretches.
struct Scene {
  engine::World world;
  engine::TweenSystem& tweens = world.addSystem<engine::TweenSystem>(7u);
  std::vector<engine::GameObject*> objects;

  Scene() {
    for (int i = 0; i < kTweens; ++i) {
      engine::GameObject& o = world.createObject("o");
      objects.push_back(&o);
      engine::Transform& t = o.transform();
      switch (i % 5) {
        case 0:
          tweens.localRotateBy(t, {0, 0, 1}, 360.0f, 1.5f).setEase(Ease::Linear).setLoops(-1, LoopType::Incremental);
          break;
        case 1: tweens.localMove(t, {3, 0, 0}, 2.0f).setEase(Ease::Linear).setLoops(-1, LoopType::Yoyo); break;
        case 2: tweens.localScaleAxis(t, engine::Axis::Y, 0.3f, 0.7f).setEase(Ease::OutBack).setLoops(-1); break;
        case 3: tweens.shakePosition(t, 0.9f, 0.15f, 20).setLoops(-1); break;
        case 4: {
          Holder& h = o.addComponent<Holder>();
          tweens.tweenFloat(h, [&h] { return h.alpha; }, [&h](float a) { h.alpha = a; }, 0.0f, 0.5f)
              .setEase(Ease::InOutSine)
              .setLoops(-1, LoopType::Yoyo);
          break;
        }
      }
    }
  }
};

void BM_Step200Tweens(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 120; ++i) scene.tweens.step(kFrame, kFrame);  // warm
  const uint64_t before = gAllocations.load();
  uint64_t frames = 0;
  for (auto _ : state) {
    scene.tweens.step(kFrame, kFrame);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames));
  state.counters["tweens"] = static_cast<double>(scene.tweens.count());
}
BENCHMARK(BM_Step200Tweens);

/// The same scene stepped through the world's frame (the tween share of a real frame).
void BM_WorldFrame200Tweens(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 120; ++i) scene.world.runFrame(kFrame);
  const uint64_t before = gAllocations.load();
  uint64_t frames = 0;
  for (auto _ : state) {
    scene.world.runFrame(kFrame);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_WorldFrame200Tweens);

/// 200 finger-style loops: every 0.1 s each tween completes and its completion starts the next.
/// Allocation per tween created: what the std::function closures cost, nothing from the pool.
void BM_ChainedLoops200(benchmark::State& state) {
  engine::World world;
  auto& tweens = world.addSystem<engine::TweenSystem>(7u);
  struct Chain {
    engine::TweenSystem* tweens;
    Holder* holder;
    uint64_t* created;
    void next() {
      ++*created;
      const float to = holder->alpha > 0.5f ? 0.0f : 1.0f;
      Holder* h = holder;
      tweens->tweenFloat(*h, [h] { return h->alpha; }, [h](float a) { h->alpha = a; }, to, 0.1f)
          .setEase(Ease::Linear)
          .onComplete([this] { next(); });
    }
  };
  uint64_t created = 0;
  std::vector<Chain> chains;
  chains.reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    Holder& h = world.createObject("finger").addComponent<Holder>();
    chains.push_back(Chain{&tweens, &h, &created});
  }
  for (Chain& c : chains) c.next();
  for (int i = 0; i < 60; ++i) tweens.step(kFrame, kFrame);
  const uint64_t before = gAllocations.load();
  const uint64_t createdBefore = created;
  const size_t pool = tweens.poolSize();
  for (auto _ : state) tweens.step(kFrame, kFrame);
  const uint64_t made = created - createdBefore;
  state.counters["allocs_per_created_tween"] =
      benchmark::Counter(made ? static_cast<double>(gAllocations.load() - before) / static_cast<double>(made) : 0.0);
  state.counters["pool_growth"] = static_cast<double>(tweens.poolSize() - pool);
}
BENCHMARK(BM_ChainedLoops200);

}  // namespace

BENCHMARK_MAIN();
