/*
 * Gives service tests a complete hub that talks to a real backend server inside the test process.
 * The constructor opens the store, starts the server and prepares a default config; a test may
 * adjust these before build writes the asset, provides the shared services and assembles the
 * managers. After that, frames advances game time by fixed steps, while settle also waits for the
 * network. The services outlive the world, so a second build starts a new hub on the same
 * preferences and store.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "backend/BackendServer.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/PostOutbox.h"
#include "engine/platform/WallClock.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "services/ads/Ads.h"
#include "services/ads/AdsManager.h"
#include "services/ads/UtilsAds.h"
#include "services/analytics/AdjustManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/BackendRoot.h"
#include "services/analytics/FBManager.h"
#include "services/analytics/MmpManager.h"
#include "services/analytics/RequestManager.h"
#include "services/analytics/TenjinManager.h"
#include "services/hub/ABTestingManager.h"
#include "services/hub/PGDataFolder.h"
#include "services/hub/PGDataManager.h"
#include "services/hub/PGManager.h"
#include "tests/engine/net/LoopbackServer.h"
#include "tests/engine/prefs/TempFolder.h"

namespace snipdrop::test {

/// The service hub with the backend client, analytics, attribution and the cross-promotion box,
/// talking to the real development backend on a loopback port; frames of 1/60 s.
class ServiceFixture : public ::testing::Test {
 protected:
  // Port 0 lets the system choose a free port, so the root address can be put together only after
  // the server has started. That root takes precedence over BackendUrlProd.
  ServiceFixture() {
    EXPECT_EQ(store.open(data.file("backend.db")), "");
    backendServer = std::make_unique<backend::BackendServer>(store, backend::BackendConfig::defaults());
    port = backendServer->startInBackground("127.0.0.1", 0);
    root.root = "http://127.0.0.1:" + std::to_string(port) + "/v";
    config = nlohmann::json::parse(R"({"gamePgId": "snipdrop", "MmpAdjust": true, "MmpAdjustAppToken": "sdadjust0001",
      "MmpTenjin": true, "FbAppId": "", "AndroidInterstitial": "snipdrop-interstitial", "BackendUrlProd": "https://games-api.ludora.example/v"})");
  }
  ~ServiceFixture() override {
    // The world goes first because its objects use the services provided below it. The outbox
    // follows, as it sends through the client.
    world.reset();
    // The client's kept-alive connections go first, so the server stops at once.
    outboxOwner.reset();
    httpOwner.reset();
    backendServer->stop();
  }

  /// Builds the world and the hub (call after changing `config`, `root` or the settings file).
  void build(bool withBox = true) {
    std::filesystem::create_directories(assets.path() + "/Config");
    std::ofstream(assets.path() + "/Config/PGConfigData.json") << config.dump();
    resources = std::make_unique<engine::ResourceFolder>(registry);
    resources->setRoot(assets.path());
    world = std::make_unique<engine::World>();
    // Services are provided before the objects that look them up are attached.
    world->provide<engine::PrefsStore>(&prefs);
    world->provide<engine::ResourceFolder>(resources.get());
    world->provide<PGDataFolder>(&folder);
    world->provide<BackendRoot>(&root);
    world->provide<engine::HttpClient>(&http);
    world->provide<engine::PostOutbox>(&outbox);
    world->provide<engine::WallClock>(&clock);
    // The hub is assembled detached, so its managers are all in place when it joins the world.
    engine::GameObject& h = world->createDetached("PGManager");
    h.addComponent<PGManager>();
    world->createObject("PGDataManager", &h).addComponent<PGDataManager>();
    world->createObject("ABTestingManager", &h).addComponent<ABTestingManager>();
    world->createObject("RequestManager", &h).addComponent<RequestManager>();
    engine::GameObject& m = world->createObject("MmpManager", &h);
    auto& mmp = m.addComponent<MmpManager>();
    engine::GameObject& adjust = world->createObject("AdjustManager", &m);
    // Switched off before the component is added, so the adapter sleeps until the attribution
    // manager starts it.
    adjust.setActive(false);
    mmp.adjustManager = engine::Ref<AdjustManager>(&adjust.addComponent<AdjustManager>());
    engine::GameObject& tenjin = world->createObject("TenjinManager", &m);
    tenjin.setActive(false);
    auto& t = tenjin.addComponent<TenjinManager>();
    t.apiKey = "SNIPDROPTENJINKEY000000000000001";
    mmp.tenjinManager = engine::Ref<TenjinManager>(&t);
    world->createObject("AdsManager", &h).addComponent<AdsManager>();
    world->createObject("AnalyticsManager", &h).addComponent<AnalyticsManager>();
    world->createObject("FBManager", &h).addComponent<FBManager>();
    if (withBox) {
      engine::GameObject& b = world->createDetached("CrossPromo");
      auto& utils = b.addComponent<UtilsAds>();
      auto& box = b.addComponent<Ads>();
      box.utilsAds = engine::Ref<UtilsAds>(&utils);
      // The hub is attached ahead of the box, so the managers exist when the box comes alive.
      world->attach(h, nullptr);
      world->attach(b, nullptr);
    } else {
      world->attach(h, nullptr);
    }
    hub = PGManager::instance.get();
    ASSERT_NE(hub, nullptr);
    frames(1);  // every manager past its first frame
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world->runFrame(1.0 / 60.0);
  }
  /// Frames until nothing the outbox or the client holds is in flight (real time, bounded).
  void settle() {
    // A frame first, so that work queued by the test can be sent before the in-flight counts are
    // read.
    frames(1);
    for (int i = 0; i < 500 && (http.inFlight() > 0 || outbox.inFlight() > 0); ++i) {
      http.wait(10);
      frames(1);
    }
    // An answer can still wait for delivery when the counts reach zero, and the request manager
    // hands over one per frame.
    frames(2);
  }
  // Returns JSON null if no session is stored. The ordered type keeps the keys as they stood in
  // the body.
  nlohmann::ordered_json lastSession() {
    auto rows = store.latestSessions(1);
    if (rows.empty()) return nullptr;
    return nlohmann::ordered_json::parse(rows[0].body);
  }

  AnalyticsManager& analytics() { return *hub->analyticsManager(); }
  RequestManager& requests() { return *hub->requestManager(); }

  engine::test::TempFolder data;
  engine::test::TempFolder assets;
  backend::BackendStore store;
  std::unique_ptr<backend::BackendServer> backendServer;
  int port = 0;
  nlohmann::json config;
  BackendRoot root;
  // Takes its path from data, which must therefore be declared earlier. This is how events.jsonl
  // and sdk-settings.json end up in the test's own folder.
  PGDataFolder folder{data.path()};
  engine::MemoryPrefsStore prefs;
  // A fixed start in Unix milliseconds, the same on every run.
  engine::ManualWallClock clock{1'767'225'600'000};
  std::unique_ptr<engine::HttpClient> httpOwner = std::make_unique<engine::HttpClient>();
  // Refers to the object held by httpOwner, so it must not be used once the destructor has reset
  // that owner. The same holds for outbox below.
  engine::HttpClient& http = *httpOwner;
  std::unique_ptr<engine::PostOutbox> outboxOwner =
      std::make_unique<engine::PostOutbox>(http, [this] { return clock.nowUnixMs(); });
  engine::PostOutbox& outbox = *outboxOwner;
  engine::ComponentRegistry registry;
  std::unique_ptr<engine::ResourceFolder> resources;
  std::unique_ptr<engine::World> world;
  PGManager* hub = nullptr;
};

}  // namespace snipdrop::test
