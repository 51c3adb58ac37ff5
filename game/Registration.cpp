/*
 * Runs straight through one function that ties name strings to C++ component types in the
 * registry. Where a type takes values from data, a lambda pairs each field name with the member
 * that receives it. The lambdas capture nothing, so they work only on the component and reader
 * they are handed. The strings are what scenes and level templates refer to: a C++ member can be
 * renamed freely, while a changed string no longer matches existing data. Four groups of
 * components are added by their own functions, which receive the same registry.
 */
#include "game/Registration.h"

#include "game/LooksRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/input/Path.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/levels/DataManager.h"
#include "game/levels/Map.h"
#include "game/levels/ResourcesManager.h"
#include "game/mechanics/MovablePin.h"
#include "game/mechanics/Player.h"
#include "game/mechanics/Switches.h"
#include "game/mechanics/Traps.h"
#include "game/mechanics/Zones.h"
#include "game/session/Game.h"
#include "game/session/Menus.h"
#include "game/ui/PressableButton.h"
#include "game/ui/Tutorial.h"
#include "engine/ui/Toggle.h"
#include "services/ads/AdsManager.h"
#include "services/ads/CrossPromoRegistration.h"
#include "services/ads/GdprManager.h"
#include "services/analytics/AnalyticsRegistration.h"
#include "services/hub/ABTestingManager.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"
#include "services/media/MediaRegistration.h"

using engine::FieldReader;

void registerGameComponents(engine::ComponentRegistry& r) {
  r.add<Game>("Game", [](Game& c, FieldReader& f) {
    f("menuHome", c.menuHome);
    f("menuGame", c.menuGame);
    f("menuLose", c.menuLose);
    f("menuWin", c.menuWin);
    f("tLevel", c.tLevel);
  });
  // Takes no fields from data: the key prefix and version are fixed in its constructor, so a scene
  // cannot redirect the saved values.
  r.add<DataManager>("DataManager");
  r.add<ResourcesManager>("ResourcesManager", [](ResourcesManager& c, FieldReader& f) {
    f("ignoreFirstMapRandom", c.ignoreFirstMapRandom);
    f("numberMaps", c.numberMaps);
  });
  // LevelCatalogue::CheckTemplate looks for this type on the root node of a level template and
  // rejects the template without it.
  r.add<Map>("Map");
  r.add<MenuHome>("MenuHome", [](MenuHome& c, FieldReader& f) {
    f("bPlay", c.bPlay);
    f("bSetting", c.bSetting);
  });
  r.add<MenuGame>("MenuGame", [](MenuGame& c, FieldReader& f) {
    f("bBack", c.bBack);
    // LevelFraming::MoveTutorial reaches the finger through Game's menuGame and then this field;
    // if either is unset, the tutorial points keep their authored values.
    f("tutoFingerPin", c.tutoFingerPin);
    f("cutButton", c.cutButton);
  });
  r.add<MenuLose>("MenuLose", [](MenuLose& c, FieldReader& f) { f("bRetry", c.bRetry); });
  r.add<MenuWin>("MenuWin", [](MenuWin& c, FieldReader& f) { f("bNext", c.bNext); });
  r.add<BSkip>("BSkip");
  r.add<Player>("Player", [](Player& c, FieldReader& f) {
    f("hips", c.hips);
    f("deathVFX", c.deathVFX);
  });
  r.add<EntityRagdoll>("EntityRagdoll", [](EntityRagdoll& c, FieldReader& f) {
    f("spineRigidbody", c.spineRigidbody);
    f("enableRagdollOnStart", c.enableRagdollOnStart);
  });
  // LevelFraming::Frame places and sizes the camera given in pgCamera, and returns without framing
  // the level when it is unset.
  r.add<Cam>("Cam", [](Cam& c, FieldReader& f) {
    f("pgCamera", c.pgCamera);
    f("camUI", c.camUI);
  });
  r.add<MovablePin>("MovablePin", [](MovablePin& c, FieldReader& f) {
    f("cutVFX", c.cutVFX);
    f("spikesVFX", c.spikesVFX);
  });
  r.add<CanCutArea>("CanCutArea", [](CanCutArea& c, FieldReader& f) { f("isTuto", c.isTuto); });
  r.add<FinishZone>("FinishZone", [](FinishZone& c, FieldReader& f) { f("confettiVFX", c.confettiVFX); });
  r.add<LoseZone>("LoseZone");
  r.add<PlayArea>("PlayArea", [](PlayArea& c, FieldReader& f) {
    f("areaMin", c.areaMin);
    f("areaMax", c.areaMax);
    f("restDistance", c.restDistance);
    f("restSeconds", c.restSeconds);
    f("outsideSeconds", c.outsideSeconds);
  });
  r.add<Trap>("Trap");
  r.add<TrapTracksEnd>("TrapTracksEnd", [](TrapTracksEnd& c, FieldReader& f) { f("alreadyUsed", c.alreadyUsed); });
  r.add<SawAnimation>("SawAnimation", [](SawAnimation& c, FieldReader& f) {
    f("rotateSpeed", c.rotateSpeed);
    // Points are in the space of the saw's parent, the start first. LevelFraming widens the
    // level's content by the saw's box at each one: with an unrotated, unscaled parent at (2, 0),
    // the point (1, 3) counts as (3, 3) in the world.
    f("pathPos", c.pathPos);
    f("moveSpeed", c.moveSpeed);
  });
  r.add<SwitchElement>("SwitchElement", [](SwitchElement& c, FieldReader& f) {
    f("interactWithItems", c.interactWithItems);
    f("switchVisual", c.switchVisual);
  });
  r.add<DoorSwitchItem>("DoorSwitchItem", [](DoorSwitchItem& c, FieldReader& f) {
    f("leftDoor", c.leftDoor);
    f("rightDoor", c.rightDoor);
  });
  r.add<StopTrapsSwitchItem>("StopTrapsSwitchItem");
  r.add<TrackLockSwitchItem>("TrackLockSwitchItem", [](TrackLockSwitchItem& c, FieldReader& f) {
    f("wall", c.wall);
    f("fromIndex", c.fromIndex);
    // Points are in the track's local space, not the switch's: LevelFraming converts them with the
    // track's transform to keep room for them before the switch is used.
    f("newPoints", c.newPoints);
  });
  r.add<PressableButton>("PressableButton");
  // The framing code looks for this component on the same object as Map. It reads startPos and
  // endPos as authored for the reference framing, where a canvas offset of (200, -300) from the
  // centre means the world point (2, -3), and overwrites both with positions for the actual
  // camera.
  r.add<MapTutorial>("MapTutorial", [](MapTutorial& c, FieldReader& f) {
    f("startPos", c.startPos);
    f("endPos", c.endPos);
    f("moveSpeed", c.moveSpeed);
    f("isButtonTutorial", c.isButtonTutorial);
  });
  r.add<TutoFingerPin>("TutoFingerPin");
  // The registered name leaves out the namespace, so data says TrackMouse and not
  // Pellago::TrackMouse.
  r.add<Pellago::TrackMouse>("TrackMouse", [](Pellago::TrackMouse& c, FieldReader& f) {
    f("myCanvas", c.myCanvas);
    f("moveSpeed", c.moveSpeed);
  });

  // The data name and the member differ here: the field pgConfig fills pgConfigAsset, while the
  // log check in AResourcesManager reads a separate member that is itself called pgConfig.
  r.add<PGManager>("PGManager", [](PGManager& c, FieldReader& f) { f("pgConfig", c.pgConfigAsset); });
  r.add<PGDataManager>("PGDataManager");
  r.add<ABTestingManager>("ABTestingManager");
  registerAnalyticsComponents(r);
  registerCrossPromoComponents(r);
  r.add<AdsManager>("AdsManager", [](AdsManager& c, FieldReader& f) {
    f("iInterstitial", c.iInterstitial);
    f("iLoader", c.iLoader);
    f("iBanner", c.iBanner);
    f("delayInterstitialOverride", c.delayInterstitialOverride);
  });
  r.add<GdprManager>("GdprManager", [](GdprManager& c, FieldReader& f) {
    f("canvas", c.canvas);
    f("pfBPrivacy", c.pfBPrivacy);
    f("gridPrivacies", c.gridPrivacies);
    f("step1", c.step1);
    f("step2", c.step2);
    f("step3", c.step3);
    f("bS1Accept", c.bS1Accept);
    f("bS1No", c.bS1No);
    f("bS2Accept", c.bS2Accept);
    f("bS2Next", c.bS2Next);
    f("bS3Accept", c.bS3Accept);
    f("bS3Back", c.bS3Back);
    f("togAnalytics", c.togAnalytics);
    f("togAds", c.togAds);
    f("texts", c.texts);
  });
  registerMediaComponents(r);
  registerLookComponents(r);
}
