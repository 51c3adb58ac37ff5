/*
 * Tells the component registry which types can be created under which names. Types with scene data
 * also pass a callback that ties each field name to a member, and the registry hands that callback
 * the component and a reader. The names are plain strings, separate from the C++ identifiers.
 */
#include "services/media/MediaRegistration.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/audio/AudioListener.h"
#include "engine/sdk/rate/RateBox.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "services/media/ButtonSound.h"
#include "services/media/I18nElement.h"
#include "services/media/I18nManager.h"
#include "services/media/I18nNumberedText.h"
#include "services/media/I18nResourcesManager.h"
#include "services/media/NoInternetManager.h"
#include "services/media/PushNotificationManager.h"
#include "services/media/RateManager.h"
#include "services/media/SettingManager.h"
#include "services/media/SoundManager.h"
#include "services/media/VibrationManager.h"

using engine::FieldReader;

void registerMediaComponents(engine::ComponentRegistry& r) {
  r.add<SoundManager>("SoundManager");
  r.add<VibrationManager>("VibrationManager");
  // The quoted names are the keys looked up in the scene data, so renaming a member is harmless
  // while changing a string breaks the link. SettingManager tests its button, text and panel
  // references before using them, which lets a scene leave them unset.
  r.add<SettingManager>("SettingManager", [](SettingManager& c, FieldReader& f) {
    f("bClose", c.bClose);
    f("bDataPrivacy", c.bDataPrivacy);
    f("bSoundEffect", c.bSoundEffect);
    f("bSoundMusic", c.bSoundMusic);
    f("bVibration", c.bVibration);
    f("panelBts", c.panelBts);
    f("content", c.content);
    f("bLang", c.bLang);
    f("tVersion", c.tVersion);
    f("bVersion", c.bVersion);
    f("tStatus", c.tStatus);
  });
  r.add<I18nResourcesManager>("I18nResourcesManager");
  r.add<I18nManager>("I18nManager", [](I18nManager& c, FieldReader& f) {
    f("i18NResourcesManager", c.i18NResourcesManager);
  });
  r.add<I18nElement>("I18nElement");
  r.add<I18nNumberedText>("I18nNumberedText", [](I18nNumberedText& c, FieldReader& f) { f("key", c.key); });
  r.add<NoInternetManager>("NoInternetManager", [](NoInternetManager& c, FieldReader& f) { f("canvas", c.canvas); });
  r.add<RateManager>("RateManager");
  r.add<PushNotificationManager>("PushNotificationManager");
  r.add<ButtonSound>("ButtonSound");

  r.add<engine::AudioListener>("AudioListener");
  // RateManager finds this popup through RateBox::instance() and writes just the store identifiers
  // into its settings; the dialog, buttons and limits are bound here.
  r.add<engine::RateBox>("RateBox", [](engine::RateBox& c, FieldReader& f) {
    f("dialog", c.dialog);
    f("bRate", c.bRate);
    f("bLater", c.bLater);
    f("bNever", c.bNever);
    f("minSessions", c.minSessions);
    f("minEvents", c.minEvents);
    f("minPlayMinutes", c.minPlayMinutes);
    f("remindAfterSessions", c.remindAfterSessions);
  });
}
