/*
 * Writes prefab templates as JSON into a temporary folder, loads them through a ResourceFolder and
 * checks what comes out. The fixture registers the UI components before it creates the resource
 * folder, so their type names are known by the time a template is read. One test instantiates a
 * whole screen and compares component fields with the template; the other feeds in broken
 * templates and looks for the reason in the captured log.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/Log.h"
#include "engine/ui/AdvancedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRegistration.h"

namespace engine::test {
namespace {

struct UiRegistrationTest : UiFixture {
  std::filesystem::path dir;
  ComponentRegistry registry;
  std::unique_ptr<ResourceFolder> resources;
  LogCapture log;

  UiRegistrationTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "snipdrop-ui-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so the string must be writable, and dir is
    // taken from it only once the folder has been made.
    if (mkdtemp(pattern.data())) dir = pattern;
    registerUiComponents(registry);
    resources = std::make_unique<ResourceFolder>(dir, registry);
  }
  ~UiRegistrationTest() override {
    // The resource folder goes before the directory it reads from. The error_code overload below
    // keeps a failed removal from throwing out of the destructor.
    resources.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::shared_ptr<Prefab> load(const std::string& name, const std::string& json) {
    // The stream is a temporary that closes at the end of this statement, so the whole text is
    // written before load opens the file. The resource name is the file name without .json.
    std::ofstream(dir / (name + ".json"), std::ios::binary) << json;
    return resources->load<Prefab>(name);
  }
};

TEST_F(UiRegistrationTest, EveryFieldReadsFromATemplate) {
  // Numbers differ where a mix-up could hide, as in the padding 1, 2, 3, 4. Colours come with
  // three or four numbers, and references are paths from the template's root that leave out the
  // root's own name.
  auto prefab = load("Screen", R"({
    "name": "Screen",
    "components": [
      {"type": "RectTransform"},
      {"type": "Canvas", "sortOrder": 3, "referenceResolution": [1080, 1920], "scaleMode": "Expand",
       "matchWidthOrHeight": 0.25}
    ],
    "children": [
      {"name": "Play", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
         "anchoredPosition": [0, 120], "sizeDelta": [480, 160]},
        {"type": "Image", "color": [0.2, 0.7, 0.3], "raycastTarget": false, "cornerRadius": 24},
        {"type": "Shadow", "effectColor": [0, 0, 0, 0.3], "effectDistance": [0, -12], "useGraphicAlpha": false},
        {"type": "Button", "interactable": false, "targetGraphic": {"ref": "Play/Face"},
         "normalColor": [1, 1, 1], "highlightedColor": [0.9, 0.9, 0.9], "pressedColor": [0.6, 0.6, 0.6, 1],
         "disabledColor": [0.5, 0.5, 0.5, 0.5], "colorMultiplier": 1.5}
       ],
       "children": [
         {"name": "Face", "components": [{"type": "RectTransform"}, {"type": "RawImage", "uvRect": [0, 0, 0.5, 0.5]}]},
         {"name": "Label", "components": [
           {"type": "RectTransform"},
           {"type": "AdvancedText", "text": "Play", "fontSize": 64, "alignment": "UpperRight", "bold": true,
            "wrap": false, "color": [1, 1, 1, 1], "outlineColor": [0, 0, 0.5], "outlineWidth": 4}
         ]}
       ]},
      {"name": "Sound", "components": [
        {"type": "RectTransform"}, {"type": "Image"},
        {"type": "Toggle", "isOn": false, "graphic": {"ref": "Sound/Check"}}
       ],
       "children": [{"name": "Check", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
      {"name": "Levels", "components": [
        {"type": "RectTransform"},
        {"type": "GridLayoutGroup", "cellSize": [200, 200], "spacing": [20, 30], "padding": [1, 2, 3, 4],
         "constraint": "FixedColumnCount", "constraintCount": 4, "childAlignment": "UpperCenter"}
       ]},
      {"name": "Hint", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Drag the pin"}]}
    ]
  })");
  ASSERT_TRUE(prefab);
  GameObject* root = prefab->instantiate(world);
  ASSERT_TRUE(root);

  auto* canvas = root->getComponent<Canvas>();
  EXPECT_EQ(canvas->sortOrder(), 3);
  EXPECT_EQ(canvas->referenceResolution(), glm::vec2(1080, 1920));
  EXPECT_EQ(canvas->scaleMode(), CanvasScaleMode::Expand);
  EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight(), 0.25f);

  // Children keep the order of the template: Play, Sound, Levels, Hint.
  GameObject* play = root->child(0);
  auto* rt = play->getComponent<RectTransform>();
  EXPECT_EQ(rt->anchorMin(), glm::vec2(0.5f, 0));
  EXPECT_EQ(rt->anchorMax(), glm::vec2(0.5f, 0));
  EXPECT_EQ(rt->pivot(), glm::vec2(0.5f, 0));
  EXPECT_EQ(rt->anchoredPosition(), glm::vec2(0, 120));
  EXPECT_EQ(rt->sizeDelta(), glm::vec2(480, 160));
  auto* image = play->getComponent<Image>();
  // Three numbers in the template leave alpha at 1.
  EXPECT_EQ(image->color(), glm::vec4(0.2f, 0.7f, 0.3f, 1));
  EXPECT_FALSE(image->raycastTarget());
  EXPECT_FLOAT_EQ(image->cornerRadius(), 24.0f);
  auto* shadow = play->getComponent<Shadow>();
  EXPECT_EQ(shadow->effectColor(), glm::vec4(0, 0, 0, 0.3f));
  EXPECT_EQ(shadow->effectDistance(), glm::vec2(0, -12));
  EXPECT_FALSE(shadow->useGraphicAlpha());
  auto* button = play->getComponent<Button>();
  EXPECT_FALSE(button->interactable());
  // "Play/Face" is resolved from the root, even though the button holding the reference sits on
  // Play itself.
  EXPECT_EQ(button->targetGraphic(), play->child(0)->getComponent<RawImage>());
  EXPECT_EQ(button->colors().pressedColor, glm::vec4(0.6f, 0.6f, 0.6f, 1));
  EXPECT_EQ(button->colors().highlightedColor, glm::vec4(0.9f, 0.9f, 0.9f, 1));
  EXPECT_EQ(button->colors().disabledColor, glm::vec4(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_FLOAT_EQ(button->colors().colorMultiplier, 1.5f);
  // The button is not interactable, so the disabled colour applies: 0.5 times 1.5 gives 0.75 in
  // all four channels, alpha included. No frame has run yet, so the tint has to come from
  // instantiation.
  EXPECT_EQ(play->child(0)->getComponent<RawImage>()->tintColor(), glm::vec4(0.75f, 0.75f, 0.75f, 0.75f))
      << "the disabled tint times the multiplier, applied when the button woke";
  EXPECT_EQ(play->child(0)->getComponent<RawImage>()->uvRect(), glm::vec4(0, 0, 0.5f, 0.5f));

  auto* label = play->child(1)->getComponent<AdvancedText>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "Play");
  EXPECT_EQ(label->fontSize(), 64);
  EXPECT_EQ(label->alignment(), TextAnchor::UpperRight);
  EXPECT_TRUE(label->bold());
  EXPECT_FALSE(label->wrap());
  EXPECT_EQ(label->outlineColor(), glm::vec4(0, 0, 0.5f, 1));
  EXPECT_FLOAT_EQ(label->outlineWidth(), 4.0f);
  // Neither Play nor Face has a Text, so the search by base type has to reach the derived label.
  EXPECT_EQ(play->getComponentInChildren<Text>(), label) << "an advanced text is a text";

  GameObject* sound = root->child(1);
  auto* toggle = sound->getComponent<Toggle>();
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(toggle->graphic(), sound->child(0)->getComponent<Image>());
  EXPECT_FALSE(sound->child(0)->getComponent<Image>()->enabled()) << "an off toggle hides its check mark";
  // The template names no targetGraphic here, so the toggle takes the Image on its own object.
  EXPECT_EQ(toggle->targetGraphic(), sound->getComponent<Image>());

  auto* grid = root->child(2)->getComponent<GridLayoutGroup>();
  EXPECT_EQ(grid->cellSize(), glm::vec2(200, 200));
  EXPECT_EQ(grid->spacing(), glm::vec2(20, 30));
  EXPECT_EQ(grid->padding(), glm::vec4(1, 2, 3, 4));
  EXPECT_EQ(grid->constraint(), GridConstraint::FixedColumnCount);
  EXPECT_EQ(grid->constraintCount(), 4);
  EXPECT_EQ(grid->childAlignment(), TextAnchor::UpperCenter);

  auto* hint = root->child(3)->getComponent<Text>();
  EXPECT_EQ(hint->text(), "Drag the pin");
  EXPECT_EQ(hint->alignment(), TextAnchor::MiddleCenter) << "defaults stay where the template is silent";
}

TEST_F(UiRegistrationTest, BadValuesNameTheFileTheComponentAndTheField) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  // In turn: an unknown enum name, one number where two are needed, a misspelt field, a reference
  // to an object that does not exist, and a number in place of an enum name.
  const Case cases[] = {
      {R"({"components": [{"type": "Text", "alignment": "Middle"}]})", "alignment"},
      {R"({"components": [{"type": "RectTransform", "sizeDelta": [1]}]})", "sizeDelta"},
      {R"({"components": [{"type": "Button", "pressedColour": [1, 1, 1]}]})", "pressedColour"},
      {R"({"components": [{"type": "Button", "targetGraphic": {"ref": "Nowhere"}}]})", "targetGraphic"},
      {R"({"components": [{"type": "Canvas", "scaleMode": 2}]})", "scaleMode"},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Emptied for each case, so a message from an earlier one cannot satisfy the checks.
    log.clear();
    // A new name each time, from Bad0 to Bad4, gives each case its own file and a word to look for
    // in the log.
    const std::string name = "Bad" + std::to_string(i++);
    // One bad value fails the whole load with a null prefab; the field does not quietly fall back
    // to its default.
    EXPECT_FALSE(load(name, c.json)) << c.json;
    EXPECT_TRUE(log.contains(name)) << c.json;
    EXPECT_TRUE(log.contains(c.fragment)) << c.json;
  }
}

}  // namespace
}  // namespace engine::test
