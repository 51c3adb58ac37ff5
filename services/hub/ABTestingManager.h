#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/hub/BaseManager.h"

/// Puts each player, once and for good, into one sample of the running A/B test and answers
/// questions about it. Sample names are the test version and the bare name joined by "-"
/// ("3-control", "3-blue"); every test with samples also has "control". The drawn sample is
/// kept in the persistent store under "PG_PLAYER_SAMPLE".
class ABTestingManager : public BaseManager {
 public:
  /// The player's sample, drawn and stored on first use. In development builds a non-empty
  /// `ABForcedSample` replaces it for this process (the stored sample stays).
  std::string GetPlayerSample();
  /// Whether the player's sample is `a` of the current version; remembered per `a`.
  bool IsPlayerSample(const std::string& a);
  /// Whether the player's sample belongs to the current version and contains `a`.
  bool IsPlayerSampleContaine(const std::string& a);
  /// Whether some entry of `abSamples` equals `test` exactly.
  static bool ABSamplesContain(const std::vector<std::string>& abSamples, const std::string& test);
  /// The sample that a draw `r` in [0, 1) gives among `names`, each taking an equal share in
  /// order; "" only when there are no names. A draw at or above 1 counts as the top of the range.
  static std::string PickSample(const std::vector<std::string>& names, float r);

 protected:
  void awake() override;
  void start() override;

 private:
  static constexpr const char* PLAYER_SAMPLE = "PG_PLAYER_SAMPLE";

  std::string ConvertSample(const std::string& sample, bool allVersion = false) const;
  std::vector<std::string> GetABSamples() const;
  void GenerateSample();
  void SetSample(const std::optional<std::string>& sample);
  std::string GetSample() const;
  bool IsSample() const;

  std::map<std::string, bool> _results;
  std::optional<std::string> _sample;
};
