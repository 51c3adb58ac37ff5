/*
 * Times the UI's separate costs on one fixed scene: drawing, pointer events, grid layout and
 * screen rectangles. Each benchmark builds its own Scene before the timed loop, so its
 * construction is not measured. The event benchmarks push a pointer event, then call beginFrame on
 * the input system and on the event system, without running a whole world frame.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/DrawList.h"
#include "engine/ui/AdvancedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderSystem.h"

using namespace engine;

struct Scene {
  World world;
  Screen screen{540, 1163};
  InputSystem* input;
  EventSystem* events;
  GridLayoutGroup* grid;
  Scene() {
    world.provide<Screen>(&screen);
    input = &world.addSystem<InputSystem>();
    events = &world.addSystem<EventSystem>(world);
    auto box = [&](GameObject& p, const std::string& n, glm::vec2 at, glm::vec2 size) -> GameObject& {
      GameObject& o = world.createObject(n, &p);
      auto& rt = o.addComponent<RectTransform>();
      rt.setAnchoredPosition(at);
      rt.setSizeDelta(size);
      return o;
    };
    // Created before the props, so that it is the first root object, which
    // BM_RectTransformScreenRect looks up by index.
    GameObject& root = world.createObject("Canvas");
    root.addComponent<Canvas>();
    // A world full of non-UI objects too, as in a level.
    for (int i = 0; i < 150; ++i) world.createObject("Prop" + std::to_string(i));
    GameObject& panel = box(root, "Panel", {0, 0}, {1000, 1600});
    panel.addComponent<Image>().setCornerRadius(40);
    panel.addComponent<Shadow>();
    box(panel, "Title", {0, 650}, {900, 200}).addComponent<AdvancedText>().setText("Level 3");
    // Rows lie 150 apart and are 120 high, which leaves gaps of 30; y runs from 400 down to -350.
    for (int i = 0; i < 6; ++i) {
      GameObject& b = box(panel, "B" + std::to_string(i), {0, 400.0f - 150.0f * i}, {600, 120});
      b.addComponent<Image>();
      b.addComponent<Shadow>();
      b.addComponent<Button>();
      box(b, "Label", {0, 0}, {600, 120}).addComponent<Text>().setText("Button " + std::to_string(i));
    }
    GameObject& g = box(root, "Grid", {0, -1000}, {1000, 400});
    grid = &g.addComponent<GridLayoutGroup>();
    for (int i = 0; i < 8; ++i) box(g, "Cell", {0, 0}, {1, 1}).addComponent<Image>();
  }
};

static void BM_UiDrawFrame(benchmark::State& state) {
  Scene s;
  DrawList list;
  UiRenderSystem ui;
  for (auto _ : state) {
    // Without this, items of earlier iterations would pile up and overlay_items would not be one
    // frame's count.
    list.clear();
    ui.draw(s.world, list);
    benchmark::DoNotOptimize(list.overlay().data());
  }
  state.counters["overlay_items"] = static_cast<double>(list.overlay().size());
}
BENCHMARK(BM_UiDrawFrame);

static void BM_UiEventFrameHover(benchmark::State& state) {
  Scene s;
  int i = 0;
  for (auto _ : state) {
    s.input->push({PointerEventType::Move, 0, {270.0f + static_cast<float>(i++ % 50), 500.0f}});
    s.input->beginFrame(s.world);
    s.events->beginFrame(s.world);
  }
}
BENCHMARK(BM_UiEventFrameHover);

static void BM_UiTapCycle(benchmark::State& state) {
  Scene s;
  int i = 0;
  for (auto _ : state) {
    // Even passes press and odd ones release at the same point, so a full tap takes two iterations
    // and the reported time is half of it.
    const PointerEventType t = (i++ % 2) == 0 ? PointerEventType::Down : PointerEventType::Up;
    s.input->push({t, 0, {270.0f, 500.0f}});
    s.input->beginFrame(s.world);
    s.events->beginFrame(s.world);
  }
}
BENCHMARK(BM_UiTapCycle);

static void BM_GridLayout(benchmark::State& state) {
  Scene s;
  for (auto _ : state) s.grid->layout();
}
BENCHMARK(BM_GridLayout);

static void BM_RectTransformScreenRect(benchmark::State& state) {
  Scene s;
  // Counting children in creation order, child(3) of the panel is B2, after Title, B0 and B1.
  RectTransform* rt = s.world.rootObjects()[0]->child(0)->child(3)->getComponent<RectTransform>();
  for (auto _ : state) benchmark::DoNotOptimize(rt->screenRect());
}
BENCHMARK(BM_RectTransformScreenRect);

BENCHMARK_MAIN();
