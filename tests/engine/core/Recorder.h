/*
 * Turns lifecycle hooks into text entries in a journal owned by the test, so the order of calls
 * can be compared as a plain list of strings. Recorders given the same journal interleave their
 * entries in call order, and a filter picks out one hook.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine::test {

/// Writes every lifecycle hook it receives into a shared journal as "<label>.<hook>".
class Recorder : public Behaviour {
 public:
  Recorder(std::vector<std::string>& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

  // Left empty, a callback is skipped; the hook is still journaled.
  std::function<void()> onAwake, onStart, onUpdate, onDestroyed, onFixed;

 protected:
  void awake() override { note("awake", onAwake); }
  void onEnable() override { note("enable", nullptr); }
  void start() override { note("start", onStart); }
  void update() override { note("update", onUpdate); }
  void fixedUpdate() override { note("fixed", onFixed); }
  void lateUpdate() override { note("late", nullptr); }
  void onDisable() override { note("disable", nullptr); }
  void onDestroy() override { note("destroy", onDestroyed); }
  void onApplicationQuit() override { note("quit", nullptr); }
  void onApplicationPause(bool p) override { note(p ? "pause" : "resume", nullptr); }

 private:
  // The entry is pushed before the callback runs, so anything the callback triggers is journaled
  // after it.
  void note(const char* hook, const std::function<void()>& fn) {
    journal_.push_back(label_ + "." + hook);
    if (fn) fn();
  }
  // Held by reference: the journal must outlive the recorder, whose destroy hook still writes to
  // it.
  std::vector<std::string>& journal_;
  std::string label_;
};

inline std::vector<std::string> only(const std::vector<std::string>& journal, const std::string& hook) {
  std::vector<std::string> out;
  for (const auto& e : journal) {
    // The strict size test keeps the dot's index in range: for "a.enable" and "enable", 8 > 6 and
    // the dot is at 1.
    if (e.size() > hook.size() && e.compare(e.size() - hook.size(), hook.size(), hook) == 0 &&
        e[e.size() - hook.size() - 1] == '.')
      out.push_back(e);
  }
  return out;
}

}  // namespace engine::test
