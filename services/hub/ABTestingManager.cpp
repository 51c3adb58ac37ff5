/*
 * Draws, stores and compares the player's A/B sample. GetPlayerSample is the way in: on first use
 * it has GenerateSample draw one if the preferences hold none, reads the stored text back and
 * caches it. Both that text and the IsPlayerSample answers stay cached, so later configuration
 * changes do not alter them. Without a PrefsStore no draw can be kept, and the sample is empty
 * unless one is forced.
 */
#include "services/hub/ABTestingManager.h"

#include <random>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"
#include "services/hub/BuildKind.h"
#include "services/hub/PGConfig.h"

namespace {
std::string trim(const std::string& s) {
  const char* ws = " \t\n\r\f\v";
  const size_t b = s.find_first_not_of(ws);
  // Text of whitespace alone must end here, since substr throws when its start is npos.
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}
}  // namespace

void ABTestingManager::awake() { BaseManager::awake(); }

void ABTestingManager::start() {
  if (pgConfig().ABDebugLog) engine::Log::info("[AB Testing] : " + GetPlayerSample());
}

std::string ABTestingManager::ConvertSample(const std::string& sample, bool allVersion) const {
  if (allVersion) return trim(sample);
  // With ABVersion 3, " blue " becomes "3-blue".
  return std::to_string(pgConfig().ABVersion) + "-" + trim(sample);
}

std::vector<std::string> ABTestingManager::GetABSamples() const {
  std::vector<std::string> names;
  const std::vector<std::string>& samples = pgConfig().ABSamples;
  // No configured samples means no test, so "control" is not offered either.
  if (samples.empty()) return names;
  names.push_back(ConvertSample("control"));
  for (const std::string& s : samples) names.push_back(ConvertSample(s));
  return names;
}

void ABTestingManager::GenerateSample() {
  // A stored sample of any version blocks a new draw: a player holding "2-blue" keeps it when
  // ABVersion becomes 3, and no longer matches a version 3 sample.
  if (IsSample()) return;
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  SetSample(PickSample(GetABSamples(), uniform(world().random())));
}

std::string ABTestingManager::PickSample(const std::vector<std::string>& names, float r) {
  if (names.empty()) return {};
  const float percent = 1.0f / static_cast<float>(names.size());
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    // With three names each share is about 0.333, so a draw of 0.5 passes the first bound, falls
    // below 0.667 and gives the second name.
    if (r < percent * static_cast<float>(i + 1)) return names[i];
  }
  // The last share reaches up to 1 whatever the rounding of percent * n, so no draw (not even
  // one of exactly 1, which float distributions can return) is left without a sample.
  return names.back();
}

std::string ABTestingManager::GetPlayerSample() {
  if (_sample) return *_sample;
  GenerateSample();
  _sample = GetSample();
  const std::string& forced = pgConfig().ABForcedSample;
  if (IsDevelopmentBuild() && !forced.empty()) _sample = ConvertSample(forced);
  return *_sample;
}

bool ABTestingManager::IsPlayerSample(const std::string& a) {
  auto it = _results.find(a);
  if (it == _results.end()) it = _results.emplace(a, GetPlayerSample() == ConvertSample(a)).first;
  return it->second;
}

bool ABTestingManager::IsPlayerSampleContaine(const std::string& a) {
  const std::string sample = GetPlayerSample();
  const std::string prefix = std::to_string(pgConfig().ABVersion) + "-";
  // Searching backwards from position 0 tests only the start of the text, so "13-blue" does not
  // pass for version 3.
  if (sample.rfind(prefix, 0) != 0) return false;
  return sample.find(a) != std::string::npos;
}

bool ABTestingManager::ABSamplesContain(const std::vector<std::string>& abSamples, const std::string& test) {
  for (const std::string& s : abSamples) {
    if (s == test) return true;
  }
  return false;
}

void ABTestingManager::SetSample(const std::optional<std::string>& sample) {
  engine::PrefsStore* prefs = world().service<engine::PrefsStore>();
  if (!prefs) return;
  if (!sample) {
    if (prefs->hasKey(PLAYER_SAMPLE)) prefs->deleteKey(PLAYER_SAMPLE);
    return;
  }
  prefs->setString(PLAYER_SAMPLE, *sample);
}

std::string ABTestingManager::GetSample() const {
  engine::PrefsStore* prefs = world().service<engine::PrefsStore>();
  return prefs ? prefs->getString(PLAYER_SAMPLE, "") : std::string();
}

bool ABTestingManager::IsSample() const {
  engine::PrefsStore* prefs = world().service<engine::PrefsStore>();
  // Asks for the key rather than the text, so a stored empty sample still counts as drawn.
  return prefs && prefs->hasKey(PLAYER_SAMPLE);
}
