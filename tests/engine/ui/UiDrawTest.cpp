/*
 * Checks what the interface puts into a draw list: which items, in what order, with which colours,
 * textures and text placement. No GL is involved; the render system fills a DrawList and the tests
 * inspect its overlay items. Tests build components on the fixture's canvas, change them or send
 * pointer input, and call drawn() again to see the effect. Item order matters throughout, since a
 * later item is painted over an earlier one.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>

#include "UiFixture.h"
#include "engine/render/DrawList.h"
#include "engine/ui/AdvancedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRenderSystem.h"

namespace engine::test {
namespace {

// Colours are compared more tightly than the positions below, which are in pixels.
bool near(glm::vec4 a, glm::vec4 b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }
bool near(glm::vec2 a, glm::vec2 b) { return glm::all(glm::epsilonEqual(a, b, 1e-3f)); }

::testing::AssertionResult colorIs(const OverlayItem& item, glm::vec4 expected) {
  // Text items carry their colour in the placement, other kinds in the item itself, so tests can
  // check either through one helper.
  const glm::vec4 c = item.kind == OverlayItem::Kind::Text ? item.placement.color : item.color;
  if (near(c, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "drawn (" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << "), expected ("
                                       << expected.r << ", " << expected.g << ", " << expected.b << ", " << expected.a << ")";
}

/// Draws the interface into a list of its own whenever a test looks.
struct UiDrawTest : UiFixture {
  DrawList list;
  UiRenderSystem* ui = nullptr;

  UiDrawTest() { ui = &world.addSystem<UiRenderSystem>(); }

  // Redraws from scratch on each call into the same list. A reference kept from an earlier call
  // therefore no longer describes the earlier frame; take what is needed from it before calling
  // again.
  const std::vector<OverlayItem>& drawn() {
    list.clear();
    ui->draw(world, list);
    return list.overlay();
  }
};

TEST_F(UiDrawTest, ButtonTintsMultiplyTheImagesOwnColour) {
  GameObject& root = canvas();
  GameObject& o = box(root, "Button", {0, 0}, {200, 100});
  auto& image = o.addComponent<Image>();
  const glm::vec4 own(0.5f, 1.0f, 0.8f, 1.0f);
  image.setColor(own);
  auto& button = o.addComponent<Button>();
  ColorBlock colors;
  colors.highlightedColor = {0.9f, 0.9f, 0.9f, 1.0f};
  colors.pressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
  colors.disabledColor = {1.0f, 1.0f, 1.0f, 0.5f};
  button.setColors(colors);
  EXPECT_EQ(button.targetGraphic(), &image) << "the image on the same object by default";

  // The steps run in order on one button, and each starts from the pointer and button state the
  // previous one left. They cannot be reordered or run alone.
  struct Step {
    const char* what;
    void (*act)(UiDrawTest&, Button&);
    glm::vec4 tint;
  };
  // Sliding off while held keeps the pressed tint, and releasing outside returns to normal. The
  // pointer is still over the button when it becomes interactable again, so the highlight comes
  // back rather than plain white. Disabling the component removes the tint altogether.
  const Step steps[] = {
      {"untouched", [](UiDrawTest&, Button&) {}, {1, 1, 1, 1}},
      {"held down", [](UiDrawTest& t, Button&) { t.down(at({0, 0})); }, {0.5f, 0.5f, 0.5f, 1}},
      {"held, slid off", [](UiDrawTest& t, Button&) { t.move(at({0, 400})); }, {0.5f, 0.5f, 0.5f, 1}},
      {"released off it", [](UiDrawTest& t, Button&) { t.up(at({0, 400})); }, {1, 1, 1, 1}},
      {"hovered by the mouse", [](UiDrawTest& t, Button&) { t.move(at({0, 0})); }, {0.9f, 0.9f, 0.9f, 1}},
      {"not interactable", [](UiDrawTest&, Button& b) { b.setInteractable(false); }, {1, 1, 1, 0.5f}},
      {"interactable again", [](UiDrawTest&, Button& b) { b.setInteractable(true); }, {0.9f, 0.9f, 0.9f, 1}},
      {"button disabled", [](UiDrawTest&, Button& b) { b.setEnabled(false); }, {1, 1, 1, 1}},
  };
  for (const Step& s : steps) {
    s.act(*this, button);
    ASSERT_EQ(drawn().size(), 1u) << s.what;
    // The tint multiplies per channel: pressed gives (0.5, 1, 0.8) * 0.5 = (0.25, 0.5, 0.4), with
    // alpha still 1. The image's stored colour must not change, or tints would build up from step
    // to step.
    EXPECT_TRUE(colorIs(drawn()[0], own * s.tint)) << s.what;
    EXPECT_EQ(image.color(), own) << s.what << ": the image keeps its own colour";
  }
  EXPECT_EQ(button.colors().pressedColor, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
}

TEST_F(UiDrawTest, AnExplicitTargetGraphicIsTheOneTinted) {
  GameObject& root = canvas();
  GameObject& o = box(root, "Button", {0, 0}, {200, 100});
  o.addComponent<Image>();
  GameObject& face = box(o, "Face", {0, 0}, {180, 80});
  auto& faceImage = face.addComponent<Image>();
  auto& button = o.addComponent<Button>();
  ColorBlock colors;
  colors.pressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
  button.setColors(colors);
  // Replaces the default choice, which would be the image on the button's own object. The face is
  // a child and is drawn after its parent, so it is item 1.
  button.setTargetGraphic(&faceImage);
  down(at({0, 0}));
  const auto& items = drawn();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(colorIs(items[0], {1, 1, 1, 1})) << "the button's own image is left alone";
  EXPECT_TRUE(colorIs(items[1], {0.5f, 0.5f, 0.5f, 1})) << "the face is tinted";
}

TEST_F(UiDrawTest, ShadowsGoUnderTheirGraphicAndHideWhenDisabled) {
  GameObject& root = canvas();
  GameObject& o = box(root, "Card", {0, 0}, {200, 100});
  auto& image = o.addComponent<Image>();
  image.setColor({1, 1, 1, 0.5f});
  auto& shadow = o.addComponent<Shadow>();
  // The distance is in canvas units with y up, so -4 moves the shadow down and its centre goes
  // from (624, 1344) to (628, 1348) on screen.
  shadow.setEffectDistance({4, -4});
  shadow.setEffectColor({0, 0, 0, 0.5f});

  const auto& items = drawn();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(near(items[0].rect.center, {628, 1348})) << "down and to the right, under the card";
  // The shadow's alpha is multiplied by the graphic's: 0.5 * 0.5 = 0.25. With that switched off
  // below, the shadow's own 0.5 is used unchanged.
  EXPECT_TRUE(colorIs(items[0], {0, 0, 0, 0.25f})) << "takes the graphic's alpha";
  EXPECT_TRUE(near(items[1].rect.center, {624, 1344}));

  shadow.setUseGraphicAlpha(false);
  EXPECT_TRUE(colorIs(drawn()[0], {0, 0, 0, 0.5f}));

  shadow.setEnabled(false);
  ASSERT_EQ(drawn().size(), 1u);
  EXPECT_TRUE(near(drawn()[0].rect.center, {624, 1344}));

  // A label's shadow is the same text in the shadow's colour.
  shadow.setEnabled(true);
  // With the image switched off, the label and its shadow are the two items left. The same Shadow
  // component now applies to the text.
  image.setEnabled(false);
  auto& label = o.addComponent<AdvancedText>();
  label.setText("Cut");
  label.setColor({1, 1, 1, 1});
  const auto& texts = drawn();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(list.textOf(texts[0]), "Cut");
  EXPECT_TRUE(colorIs(texts[0], {0, 0, 0, 0.5f}));
  EXPECT_TRUE(near(texts[0].placement.outlineColor, {0, 0, 0, 0.5f})) << "the outline is part of the shadow";
  EXPECT_TRUE(colorIs(texts[1], {1, 1, 1, 1}));
}

TEST_F(UiDrawTest, DrawingFollowsCanvasOrderThenHierarchy) {
  // The front canvas is created first but has the higher order, so creation order alone would give
  // the wrong result.
  GameObject& front = canvas("Front", 2);
  GameObject& back = canvas("Back", 1);
  auto add = [&](GameObject& parent, const char* name, float red) -> GameObject& {
    GameObject& o = box(parent, name, {0, 0}, {100, 100});
    o.addComponent<Image>().setColor({red, 0, 0, 1});
    return o;
  };
  // The red value serves as a label for each graphic, so the expected list reads as a drawing
  // order: a parent, then its children, then its next sibling.
  GameObject& f1 = add(front, "F1", 0.1f);
  add(f1, "F1.child", 0.2f);
  add(front, "F2", 0.3f);
  add(back, "B1", 0.4f);
  add(back, "Hidden", 0.9f).setActive(false);
  add(back, "Clear", 0.8f).getComponent<Image>()->setAlpha(0.0f);
  add(back, "B2", 0.5f);

  const auto& items = drawn();
  const float expected[] = {0.4f, 0.5f, 0.1f, 0.2f, 0.3f};
  ASSERT_EQ(items.size(), std::size(expected)) << "switched-off and fully transparent graphics draw nothing";
  for (size_t i = 0; i < items.size(); ++i) EXPECT_NEAR(items[i].color.r, expected[i], 1e-5f) << "item " << i;
  // The system's own count covers what was drawn, not the two graphics that were skipped.
  EXPECT_EQ(ui->lastItemCount(), items.size());
}

TEST_F(UiDrawTest, TextIsPlacedByAlignmentAndRasterizedAtCanvasScale) {
  screen = Screen{624, 1344};  // half the reference: 0.5 pixels per canvas unit
  GameObject& root = canvas();
  GameObject& o = box(root, "Label", {0, 0}, {400, 100});  // on screen x 212..412, y 647..697
  auto& text = o.addComponent<Text>();
  text.setText("Level 12");
  text.setFontSize(40);

  struct Case {
    TextAnchor alignment;
    glm::vec2 position, pivot;
    TextAlign lines;
  };
  // The alignment picks a point on the rectangle and the text's pivot is the same fraction of the
  // text block. LowerRight puts the text's own lower-right corner, pivot (1, 1), at (412, 697).
  // The horizontal part also decides how the lines align with each other.
  const Case cases[] = {
      {TextAnchor::UpperLeft, {212, 647}, {0, 0}, TextAlign::Left},
      {TextAnchor::MiddleCenter, {312, 672}, {0.5f, 0.5f}, TextAlign::Center},
      {TextAnchor::LowerRight, {412, 697}, {1, 1}, TextAlign::Right},
      {TextAnchor::MiddleLeft, {212, 672}, {0, 0.5f}, TextAlign::Left},
  };
  for (const Case& c : cases) {
    text.setAlignment(c.alignment);
    ASSERT_EQ(drawn().size(), 1u);
    const OverlayItem& item = drawn()[0];
    EXPECT_EQ(list.textOf(item), "Level 12");
    EXPECT_TRUE(near(item.placement.position, c.position)) << static_cast<int>(c.alignment);
    EXPECT_TRUE(near(item.placement.pivot, c.pivot)) << static_cast<int>(c.alignment);
    EXPECT_EQ(item.style.align, c.lines);
    // The canvas scale is applied to the font size, 40 * 0.5 = 20, so glyphs are rasterized at the
    // size they appear instead of being shrunk afterwards.
    EXPECT_EQ(item.style.pixelSize, 20);
    EXPECT_EQ(item.style.wrapWidth, 200) << "wraps at the rectangle's width in pixels";
  }

  // The object's own scale and rotation move the rasterized text; the pixel size stays.
  o.transform().setLocalScale({2, 2, 1});
  o.transform().setLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1)));
  const OverlayItem& scaled = drawn()[0];
  // Scale and rotation go into the placement and stay out of the style, so an animated label keeps
  // the same style from frame to frame.
  EXPECT_EQ(scaled.style, text.textStyle(o.getComponent<RectTransform>()->layout()));
  EXPECT_EQ(scaled.style.pixelSize, 20);
  EXPECT_FLOAT_EQ(scaled.placement.scale, 2.0f);
  EXPECT_NEAR(scaled.placement.rotation, glm::radians(30.0f), 1e-5f);

  o.transform().setLocalScale(glm::vec3(0.0f));
  EXPECT_TRUE(drawn().empty()) << "shrunk to nothing";
  o.transform().setLocalScale(glm::vec3(1.0f));
  // A wrap width of 0 stands for no wrapping.
  text.setWrap(false);
  EXPECT_EQ(drawn()[0].style.wrapWidth, 0);
  text.setText("");
  EXPECT_TRUE(drawn().empty());
}

TEST_F(UiDrawTest, AdvancedTextOutlinesScaleAndFadeWithTheLabel) {
  screen = Screen{624, 1344};
  GameObject& root = canvas();
  GameObject& o = box(root, "Title", {0, 0}, {400, 100});
  auto& title = o.addComponent<AdvancedText>();
  title.setText("You win");
  title.setColor({1, 1, 1, 1});
  title.setOutlineColor({0.2f, 0.1f, 0.4f, 1});
  title.setOutlineWidth(6.0f);
  title.setBold(true);
  const OverlayItem& item = drawn()[0];
  EXPECT_EQ(item.style.outline, 3) << "6 canvas units at 0.5 pixels per unit";
  EXPECT_TRUE(item.style.bold);
  EXPECT_TRUE(near(item.placement.outlineColor, {0.2f, 0.1f, 0.4f, 1}));

  title.setAlpha(0.5f);
  // The label's alpha multiplies the outline's, 1 * 0.5 = 0.5, so both fade together; the
  // outline's colour channels are unchanged.
  EXPECT_TRUE(near(drawn()[0].placement.outlineColor, {0.2f, 0.1f, 0.4f, 0.5f}));
  title.setOutlineWidth(0.0f);
  EXPECT_EQ(drawn()[0].style.outline, 0);
}

TEST_F(UiDrawTest, SpritesAndRawTexturesDrawAsTexturedRects) {
  GameObject& root = canvas();
  GameObject& a = box(root, "Sprite", {-200, 0}, {100, 100});
  auto& image = a.addComponent<Image>();
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = TextureId{3, 1};
  // The sprite shows part of its texture, and that uv rectangle must reach the draw item
  // unchanged.
  sprite->uv = {0.5f, 0.0f, 1.0f, 0.5f};
  image.setSprite(sprite);
  image.setCornerRadius(10.0f);
  GameObject& b = box(root, "Raw", {200, 0}, {100, 100});
  auto& raw = b.addComponent<RawImage>();
  raw.setTexture(TextureId{4, 2});
  raw.setColor({1, 0, 0, 1});

  const auto& items = drawn();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, OverlayItem::Kind::Image);
  EXPECT_EQ(items[0].texture, (TextureId{3, 1}));
  EXPECT_TRUE(near(items[0].uv, {0.5f, 0.0f, 1.0f, 0.5f}));
  // At the reference screen size one unit is one pixel, so the radius of 10 arrives as 10.
  EXPECT_FLOAT_EQ(items[0].rect.cornerRadius, 10.0f);
  EXPECT_EQ(items[1].kind, OverlayItem::Kind::Image);
  EXPECT_EQ(items[1].texture, (TextureId{4, 2}));
  EXPECT_TRUE(colorIs(items[1], {1, 0, 0, 1}));

  image.setSprite(nullptr);
  EXPECT_EQ(drawn()[0].kind, OverlayItem::Kind::Rect) << "without a sprite: a plain rectangle";
}

TEST_F(UiDrawTest, ATogglesClickFlipsItAndShowsOrHidesItsCheckMark) {
  GameObject& root = canvas();
  GameObject& o = box(root, "Sound", {0, 0}, {120, 120});
  o.addComponent<Image>();
  GameObject& check = box(o, "Check", {0, 0}, {80, 80});
  auto& mark = check.addComponent<Image>();
  // The check mark covers the middle of the toggle, where the taps land, so it is taken out of hit
  // testing and leaves them to the toggle's own image.
  mark.setRaycastTarget(false);
  auto& toggle = o.addComponent<Toggle>();
  toggle.setGraphic(&mark);
  std::vector<bool> changes;
  // Records each notification in order, so the test can check both how many came and what value
  // they carried.
  toggle.onValueChanged().addListener([&](bool on) { changes.push_back(on); });

  EXPECT_TRUE(toggle.isOn());
  EXPECT_EQ(drawn().size(), 2u);
  tap(at({0, 0}));
  EXPECT_FALSE(toggle.isOn());
  EXPECT_EQ(drawn().size(), 1u) << "the check mark is hidden while off";
  tap(at({0, 0}));
  EXPECT_TRUE(toggle.isOn());
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));

  // The quiet setter switches the toggle off without an event. The next call then asks for the
  // value it already has, so it sends none either, and the count stays at 2.
  toggle.setIsOnWithoutNotify(false);
  toggle.setIsOn(false);
  EXPECT_EQ(changes.size(), 2u) << "no event without a change, nor for the quiet setter";
  toggle.setInteractable(false);
  // The toggle is off at this point, so a tap that got through would turn it on.
  tap(at({0, 0}));
  EXPECT_FALSE(toggle.isOn());
}

}  // namespace
}  // namespace engine::test
