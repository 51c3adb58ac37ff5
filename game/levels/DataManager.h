#pragma once

#include "engine/core/Event.h"
#include "game/levels/ADataManager.h"

/// The game's store: the current level, the nickname, the selected and unlocked characters.
class DataManager : public ADataManager {
 public:
  DataManager() : ADataManager("", 1) {}

  int GetLevel() const { return GetInt(LEVEL, DEFAULT_LEVEL); }
  /// Stores the level plus one and returns it; no upper bound.
  int NextLevel();
  /// Stores max(level - 1, 1) and returns it.
  int PrevLevel();
  std::string GetPseudo() const { return GetString(PSEUDO, "Player"); }
  void SetPseudo(const std::string& pseudo) { SetString(PSEUDO, pseudo); }
  int GetNumCharacter() const { return GetInt(NUMCHARACTER, -1); }
  void SetNumCharacter(int num) { SetInt(NUMCHARACTER, num); }
  void UnlockNumCharacter(int num) { SetInt(NUMCHARACTER + std::to_string(num), 1); }
  /// Character 0 is always unlocked: the query stores its flag first.
  bool IsUnlockNumCharacter(int num);

  engine::Event<>& onSave() { return _onSave; }

 protected:
  void awake() override;
  void onApplicationQuit() override;
  void onApplicationPause(bool paused) override;

 private:
  static constexpr const char* LEVEL = "LEVEL";
  static constexpr const char* PSEUDO = "PSEUDO";
  static constexpr const char* NUMCHARACTER = "NUMCHARACTER";
  static constexpr int DEFAULT_LEVEL = 1;

  engine::Event<> _onSave;
};
