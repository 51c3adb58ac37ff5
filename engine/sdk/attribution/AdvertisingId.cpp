/*
 * Answers one request for the advertising identifier: the settings file has the first say, then
 * the identifier kept in idFile_, and a new random one is made when that file holds none. The
 * files are read inside poll(), not in the constructor.
 */
#include "engine/sdk/attribution/AdvertisingId.h"

#include <fstream>

#include "engine/prefs/PrivateFiles.h"
#include "engine/sdk/attribution/SdkCallRecorder.h"
#include "engine/sdk/attribution/Uuid.h"

namespace engine::sdk {

AdvertisingIdQuery::AdvertisingIdQuery(std::string settingsPath, std::string idFile, Answer answer)
    : settingsPath_(std::move(settingsPath)), idFile_(std::move(idFile)), answer_(std::move(answer)) {}

void AdvertisingIdQuery::poll() {
  if (answered_) return;
  // Set before the callback runs, so a poll() made from inside the answer returns at once.
  answered_ = true;
  const nlohmann::json settings = loadSdkSettings(settingsPath_);
  if (const auto it = settings.find("advertising_id"); it != settings.end() && it->is_string()) {
    const std::string id = it->get<std::string>();
    if (answer_) answer_(id, !id.empty(), "");
    return;
  }
  if (idFile_.empty()) {
    if (answer_) answer_("", false, "no place to keep an advertising identifier");
    return;
  }
  std::string id;
  {
    std::ifstream in(idFile_);
    std::getline(in, id);
  }
  // A UUID in text has 36 characters, 32 digits and 4 hyphens; a missing or empty file gives 0 and
  // is refilled.
  if (id.size() != 36) {
    id = randomUuid();
    std::string why;
    if (private_files::ensureFile(idFile_, why) == private_files::FileState::Ready) {
      std::ofstream(idFile_, std::ios::trunc) << id << "\n";
    }
  }
  if (answer_) answer_(id, true, "");
}

}  // namespace engine::sdk
