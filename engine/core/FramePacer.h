#pragma once

#include <cstddef>
#include <vector>

namespace engine {

/// Real time for the frame pacer, in seconds on a steady clock; tests inject their own.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual double now() = 0;
  /// Returns at `time` or soon after; at once when it has passed.
  virtual void sleepUntil(double time) = 0;
};

/// std::chrono::steady_clock and a real sleep.
class SteadyFrameClock final : public FrameClock {
 public:
  double now() override;
  void sleepUntil(double time) override;
};

/// What the pacer knows of the display and what was asked of it.
struct FramePacing {
  double refreshHz = 0.0;  ///< the display's refresh rate; <= 0 when unknown (60 is assumed)
  double capFps = 0.0;     ///< a frame rate not to exceed (--fps); <= 0: none
  bool vsync = false;      ///< the driver accepted a swap interval (it may still not block)
};

/// Keeps a windowed frame loop at the display's pace. A swap interval that the driver accepts
/// does not always block (software drivers and virtual displays queue frames instead), so with
/// vsync on the pacer first watches the frames go by untouched: when they come much faster than
/// the refresh rate, vsync is not working and the pacer sleeps to the refresh rate itself. Without
/// vsync it limits from the first frame. A cap (--fps) always applies.
///
/// Call endFrame() once after each presented frame; it sleeps when the frame came early.
class FramePacer {
 public:
  static constexpr double kDefaultRefreshHz = 60.0;
  /// Frames left alone at the start (shader compiles, first text) before the probe watches.
  static constexpr int kWarmupFrames = 3;
  static constexpr int kProbeFrames = 20;
  /// Vsync counts as working when the median frame takes at least this share of a refresh period.
  static constexpr double kVsyncShare = 0.75;

  enum class Mode {
    Probing,  ///< vsync on, not yet confirmed: frames run free while they are timed
    Vsync,    ///< the swap blocks at the refresh rate: only a lower cap is applied
    Limited,  ///< the pacer sleeps to `interval()`
  };

  FramePacer(FrameClock& clock, const FramePacing& pacing);

  /// Ends a frame: times it and, when limiting, sleeps until the next frame is due.
  void endFrame();
  /// Starts afresh after frames stopped (a pause): no catching up on the time away.
  void restart();

  Mode mode() const { return mode_; }
  /// The frame interval the pacer sleeps to (0 while it does not limit).
  double interval() const;
  double refreshHz() const { return refreshHz_; }

 private:
  void decide();

  FrameClock& clock_;
  double refreshHz_;
  double capInterval_;  ///< 0: no cap
  Mode mode_;
  double next_ = -1.0;  ///< when the next frame is due (limiting); < 0: not yet set
  double lastEnd_ = -1.0;
  int framesSeen_ = 0;
  std::vector<double> probe_;
};

}  // namespace engine
