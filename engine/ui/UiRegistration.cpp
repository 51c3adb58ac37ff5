/*
 * Ties the component names used in templates to functions that fill in the components' fields.
 * registerUiComponents() hands the registry a name and a reader for each type, and the reader
 * passes the FieldReader a key together with the field it belongs to. Readers of derived types
 * first call the one of their base, so shared keys are spelled in one place. The values take
 * effect later: Selectable and Toggle, for instance, apply theirs in onEnable().
 */
#include "engine/ui/UiRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/ui/AdvancedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

// Used for both the text alignment and the grid's child alignment, so the two accept the same nine
// names.
const EnumNames<TextAnchor> kAnchorNames = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight},
};

}  // namespace

/// Reads templates straight into the components' private fields: a template's values are set
/// before the component wakes, so there is nothing for a setter to react to yet.
struct UiFieldAccess {
  static void canvas(Canvas& c, FieldReader& f) {
    f("sortOrder", c.sortOrder_);
    f("referenceResolution", c.referenceResolution_);
    f("scaleMode", c.scaleMode_,
      {{"MatchWidthOrHeight", CanvasScaleMode::MatchWidthOrHeight}, {"Expand", CanvasScaleMode::Expand}});
    // The key differs from the scale mode "MatchWidthOrHeight" only in its first letter: this one
    // sets the number, the other picks the mode.
    f("matchWidthOrHeight", c.match_);
  }

  static void rectTransform(RectTransform& c, FieldReader& f) {
    f("anchorMin", c.anchorMin_);
    f("anchorMax", c.anchorMax_);
    f("pivot", c.pivot_);
    f("anchoredPosition", c.anchoredPosition_);
    f("sizeDelta", c.sizeDelta_);
  }

  // Takes the base class, so the image, raw image and text readers can share it. The tint has no
  // key here, since a Selectable overwrites it at run time.
  static void graphic(Graphic& c, FieldReader& f) {
    f("color", c.color_);
    f("raycastTarget", c.raycastTarget_);
  }

  static void image(Image& c, FieldReader& f) {
    graphic(c, f);
    f("cornerRadius", c.cornerRadius_);
  }

  static void rawImage(RawImage& c, FieldReader& f) {
    graphic(c, f);
    f("uvRect", c.uvRect_);
  }

  static void text(Text& c, FieldReader& f) {
    graphic(c, f);
    f("text", c.text_);
    f("fontSize", c.fontSize_);
    f("alignment", c.alignment_, kAnchorNames);
    f("bold", c.bold_);
    f("wrap", c.wrap_);
  }

  // Goes through text() and graphic(), so an AdvancedText takes "color" and "fontSize" as well as
  // its outline keys.
  static void advancedText(AdvancedText& c, FieldReader& f) {
    text(c, f);
    f("outlineColor", c.outlineColor_);
    f("outlineWidth", c.outlineWidth_);
  }

  static void selectable(Selectable& c, FieldReader& f) {
    f("interactable", c.interactable_);
    // If this is still empty when the component wakes, Selectable::awake() picks a graphic from
    // the same object.
    f("targetGraphic", c.targetGraphic_);
    // The members of the colour block are separate keys beside the others, not a nested object.
    f("normalColor", c.colors_.normalColor);
    f("highlightedColor", c.colors_.highlightedColor);
    f("pressedColor", c.colors_.pressedColor);
    f("disabledColor", c.colors_.disabledColor);
    f("colorMultiplier", c.colors_.colorMultiplier);
  }

  // A button has no keys beyond those of a selectable.
  static void button(Button& c, FieldReader& f) { selectable(c, f); }

  static void toggle(Toggle& c, FieldReader& f) {
    selectable(c, f);
    // Written directly, so no onValueChanged is raised; Toggle::onEnable() then shows or hides the
    // graphic to match.
    f("isOn", c.isOn_);
    // Not to be confused with "targetGraphic": that one is tinted, this one is switched on and
    // off.
    f("graphic", c.graphic_);
  }

  static void shadow(Shadow& c, FieldReader& f) {
    f("effectColor", c.effectColor_);
    f("effectDistance", c.effectDistance_);
    f("useGraphicAlpha", c.useGraphicAlpha_);
  }

  static void grid(GridLayoutGroup& c, FieldReader& f) {
    f("cellSize", c.cellSize_);
    f("spacing", c.spacing_);
    f("padding", c.padding_);
    f("constraint", c.constraint_,
      {{"Flexible", GridConstraint::Flexible},
       {"FixedColumnCount", GridConstraint::FixedColumnCount},
       {"FixedRowCount", GridConstraint::FixedRowCount}});
    f("constraintCount", c.constraintCount_);
    f("childAlignment", c.childAlignment_, kAnchorNames);
  }
};

// The strings are what prefab files refer to, so changing one breaks the prefabs that use it,
// while renaming a class alone does not.
void registerUiComponents(ComponentRegistry& registry) {
  registry.add<Canvas>("Canvas", &UiFieldAccess::canvas);
  registry.add<RectTransform>("RectTransform", &UiFieldAccess::rectTransform);
  registry.add<Image>("Image", &UiFieldAccess::image);
  registry.add<RawImage>("RawImage", &UiFieldAccess::rawImage);
  registry.add<Text>("Text", &UiFieldAccess::text);
  registry.add<AdvancedText>("AdvancedText", &UiFieldAccess::advancedText);
  registry.add<Button>("Button", &UiFieldAccess::button);
  registry.add<Toggle>("Toggle", &UiFieldAccess::toggle);
  registry.add<Shadow>("Shadow", &UiFieldAccess::shadow);
  registry.add<GridLayoutGroup>("GridLayoutGroup", &UiFieldAccess::grid);
}

}  // namespace engine
