/*
 * Draws the interface through the GL renderer and judges it by rasterization counts and sampled
 * pixels. The fixture collects the world's UI into a draw list, and the GL frame turns that list
 * into pixels over a known background. One test follows when a label has to be rasterized anew;
 * the other builds a panel with buttons and compares single pixels with the colours expected
 * there, at rest and during a press.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GlFrame.h"
#include "UiFixture.h"
#include "engine/render/DrawList.h"
#include "engine/ui/AdvancedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderSystem.h"

namespace engine::test {
namespace {

constexpr glm::vec3 kBackground{0.55f, 0.78f, 0.95f};

/// The interface on a screen the size of the GL frame, drawn through the real renderer.
struct UiGlTest : UiFixture {
  DrawList list;
  UiRenderSystem* ui = nullptr;

  UiGlTest() {
    // Assigns into the Screen whose address the base constructor already gave to the world, so the
    // new size reaches it. The fixture's at() assumes the reference size and does not fit here;
    // centerOf takes touch points from the laid-out rectangle instead.
    screen = Screen{GlFrame::kWidth, GlFrame::kHeight};
    ui = &world.addSystem<UiRenderSystem>();
  }

  Pixels render(GlFrame& gl) {
    // The list is kept between calls, so each frame starts by emptying it.
    list.clear();
    ui->draw(world, list);
    return gl.render(list, kBackground);
  }

  static glm::vec2 centerOf(GameObject& o) { return o.getComponent<RectTransform>()->screenRect().center(); }
};

::testing::AssertionResult looksLike(Pixels::Pixel p, glm::vec3 expected, int tolerance = 8) {
  // Rounds each channel to the nearest byte: kBackground becomes (140, 199, 242). With the default
  // tolerance of 8, a red from 132 to 148 still passes.
  const int e[3] = {static_cast<int>(expected.r * 255.0f + 0.5f), static_cast<int>(expected.g * 255.0f + 0.5f),
                    static_cast<int>(expected.b * 255.0f + 0.5f)};
  if (std::abs(p.r - e[0]) <= tolerance && std::abs(p.g - e[1]) <= tolerance && std::abs(p.b - e[2]) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "pixel (" << p.r << ", " << p.g << ", " << p.b << "), expected about (" << e[0]
                                       << ", " << e[1] << ", " << e[2] << ")";
}

TEST_F(UiGlTest, TextIsRasterizedOnlyWhenItChanges) {
  UI_GL_FRAME(gl);
  GameObject& root = canvas();
  GameObject& level = box(root, "Level", {0, 600}, {800, 160});
  auto& levelText = level.addComponent<Text>();
  levelText.setText("Level 1");
  levelText.setFontSize(96);
  GameObject& cut = box(root, "Cut", {0, -600}, {600, 200});
  auto& cutText = cut.addComponent<AdvancedText>();
  cutText.setText("CUT");
  cutText.setFontSize(120);

  const uint64_t start = gl->textRasterizations();
  // Two labels drawn in three frames must cost two rasterizations, not six.
  for (int i = 0; i < 3; ++i) render(*gl);
  EXPECT_EQ(gl->textRasterizations() - start, 2u) << "each label once, then from the cache";

  struct Change {
    const char* what;
    void (*apply)(GameObject& level, Text& text);
    uint64_t rasterizations;
  };
  // The changes pile up on one label, so the order of the rows matters: going back to "Level 1" is
  // free only because that string was already drawn at the same size and weight. Colour, alpha,
  // scale and position keep the cached text usable; a new string, size or weight does not.
  const Change changes[] = {
      {"new colour", [](GameObject&, Text& t) { t.setColor({1, 0, 0, 1}); }, 0},
      {"fading", [](GameObject&, Text& t) { t.setAlpha(0.4f); }, 0},
      {"scaled by an animation", [](GameObject& o, Text&) { o.transform().setLocalScale({1.3f, 1.3f, 1}); }, 0},
      {"moved", [](GameObject& o, Text&) { o.getComponent<RectTransform>()->setAnchoredPosition({40, 500}); }, 0},
      {"new string", [](GameObject&, Text& t) { t.setText("Level 2"); }, 1},
      {"the string before, still cached", [](GameObject&, Text& t) { t.setText("Level 1"); }, 0},
      {"same string set again", [](GameObject&, Text& t) { t.setText("Level 1"); }, 0},
      {"new size", [](GameObject&, Text& t) { t.setFontSize(80); }, 1},
      {"bold", [](GameObject&, Text& t) { t.setBold(true); }, 1},
  };
  for (const Change& c : changes) {
    const uint64_t before = gl->textRasterizations();
    c.apply(level, levelText);
    render(*gl);
    // A second frame exposes a label that is rasterized again on each draw. The untouched CUT
    // label must add nothing either.
    render(*gl);
    EXPECT_EQ(gl->textRasterizations() - before, c.rasterizations) << c.what;
  }
}

TEST_F(UiGlTest, APanelWithButtonsAndTextLooksRight) {
  UI_GL_FRAME(gl);
  GameObject& root = canvas();

  GameObject& panel = box(root, "Panel", {0, 0}, {1000, 1500});
  const glm::vec3 paper(0.98f, 0.96f, 0.91f);
  auto& panelImage = panel.addComponent<Image>();
  panelImage.setColor(glm::vec4(paper, 1.0f));
  panelImage.setCornerRadius(60.0f);
  auto& panelShadow = panel.addComponent<Shadow>();
  // Canvas y points up, so a negative distance drops the shadow below the panel.
  panelShadow.setEffectDistance({0, -24});
  panelShadow.setEffectColor({0.1f, 0.15f, 0.3f, 0.3f});

  GameObject& title = box(panel, "Title", {0, 520}, {900, 220});
  auto& titleText = title.addComponent<AdvancedText>();
  titleText.setText("Level 7");
  titleText.setFontSize(150);
  titleText.setBold(true);
  titleText.setColor({1.0f, 0.62f, 0.15f, 1});
  titleText.setOutlineColor({0.35f, 0.16f, 0.05f, 1});
  titleText.setOutlineWidth(8.0f);
  GameObject& hint = box(panel, "Hint", {0, 330}, {860, 160});
  auto& hintText = hint.addComponent<Text>();
  hintText.setText("Drag the pin, then cut the rope");
  hintText.setFontSize(52);
  hintText.setColor({0.35f, 0.35f, 0.42f, 1});

  auto makeButton = [&](const char* name, glm::vec2 at, glm::vec3 color, const char* label) -> GameObject& {
    GameObject& b = box(panel, name, at, {700, 200});
    auto& image = b.addComponent<Image>();
    image.setColor(glm::vec4(color, 1.0f));
    // Half the height of 200, so the ends are half circles and the middle row is filled right to
    // the edge.
    image.setCornerRadius(100.0f);
    auto& shadow = b.addComponent<Shadow>();
    shadow.setEffectDistance({0, -14});
    shadow.setEffectColor({0.05f, 0.1f, 0.2f, 0.35f});
    b.addComponent<Button>();
    GameObject& l = box(b, "Label", {0, 0}, {700, 200});
    auto& text = l.addComponent<Text>();
    text.setText(label);
    text.setFontSize(90);
    text.setBold(true);
    text.setColor({1, 1, 1, 1});
    return b;
  };
  const glm::vec3 green(0.30f, 0.76f, 0.42f);
  const glm::vec3 blue(0.26f, 0.55f, 0.93f);
  GameObject& play = makeButton("Play", {0, -60}, green, "Play");
  GameObject& settings = makeButton("Settings", {0, -360}, blue, "Settings");
  int plays = 0;
  play.getComponent<Button>()->onClick().addListener([&] { ++plays; });

  const Pixels frame = render(*gl);
  const UiRect playRect = play.getComponent<RectTransform>()->screenRect();
  const glm::vec2 playFace(playRect.min.x + playRect.size.x * 0.18f, playRect.center().y);  // left of the label
  const UiRect panelRect = panel.getComponent<RectTransform>()->screenRect();
  EXPECT_TRUE(looksLike(frame.at({panelRect.min.x + 20, panelRect.center().y}), paper)) << "the panel";
  // The shadow is shifted only downwards, so the backdrop beside the panel keeps its colour.
  EXPECT_TRUE(looksLike(frame.at({panelRect.min.x - 15, panelRect.center().y}), kBackground)) << "beside the panel";
  EXPECT_TRUE(looksLike(frame.at(playFace), green)) << "the Play button";
  const UiRect settingsRect = settings.getComponent<RectTransform>()->screenRect();
  EXPECT_TRUE(looksLike(frame.at({settingsRect.max().x - 12, settingsRect.center().y}), blue)) << "the Settings button";
  EXPECT_FALSE(looksLike(frame.at({panelRect.min.x + 3, panelRect.min.y + 3}), paper))
      << "rounded corners leave the very corner open";
  // Screen y grows downwards, so max().y is the bottom edge. The background channels add up to
  // 581, and this pixel has to come in under 561.
  const Pixels::Pixel shadowPixel = frame.at({panelRect.center().x, panelRect.max().y + 3});
  EXPECT_LT(shadowPixel.r + shadowPixel.g + shadowPixel.b, static_cast<int>((kBackground.r + kBackground.g + kBackground.b) * 255) - 20)
      << "the drop shadow darkens the backdrop under the panel";

  // Somewhere on the Play label the text is white.
  int whiteLabelPixels = 0;
  // Walks the button's middle row pixel by pixel. The green face stays below 235 in every channel,
  // so only the label can be counted.
  for (float x = playRect.min.x; x < playRect.max().x; x += 1.0f) {
    const Pixels::Pixel p = frame.at({x, playRect.center().y});
    whiteLabelPixels += p.r > 235 && p.g > 235 && p.b > 235 ? 1 : 0;
  }
  EXPECT_GT(whiteLabelPixels, 5) << "the label is drawn over its button";

  // Held down, the button shows its pressed tint (0.784 of its colour); released, it clicks.
  down(centerOf(play));
  // Rendered between down and up, so the frame shows the held state. The tint takes the green
  // channel from 194 to 152, a gap far beyond the tolerance of 8, so an untinted button would
  // fail.
  const Pixels pressed = render(*gl);
  EXPECT_TRUE(looksLike(pressed.at(playFace), green * 0.784f));
  up(centerOf(play));
  EXPECT_EQ(plays, 1);

  // Both frames are saved only when the variable names a folder; an ordinary run writes no images.
  if (const char* dir = std::getenv("SNIPDROP_UI_SCREENSHOTS")) {
    EXPECT_TRUE(GlFrame::savePng(frame, std::string(dir) + "/ui_panel.png"));
    EXPECT_TRUE(GlFrame::savePng(pressed, std::string(dir) + "/ui_panel_pressed.png"));
  }
}

}  // namespace
}  // namespace engine::test
