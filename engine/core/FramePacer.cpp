#include "engine/core/FramePacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

double SteadyFrameClock::now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SteadyFrameClock::sleepUntil(double time) {
  const double wait = time - now();
  if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

FramePacer::FramePacer(FrameClock& clock, const FramePacing& pacing)
    : clock_(clock),
      refreshHz_(pacing.refreshHz > 0.0 ? pacing.refreshHz : kDefaultRefreshHz),
      capInterval_(pacing.capFps > 0.0 ? 1.0 / pacing.capFps : 0.0),
      mode_(pacing.vsync ? Mode::Probing : Mode::Limited) {
  probe_.reserve(kProbeFrames);
}

double FramePacer::interval() const {
  switch (mode_) {
    case Mode::Probing:
    case Mode::Vsync: return capInterval_;
    case Mode::Limited: return std::max(capInterval_, 1.0 / refreshHz_);
  }
  return 0.0;
}

void FramePacer::decide() {
  std::vector<double> sorted = probe_;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];
  mode_ = median >= kVsyncShare / refreshHz_ ? Mode::Vsync : Mode::Limited;
  probe_.clear();
}

void FramePacer::endFrame() {
  double now = clock_.now();
  if (mode_ == Mode::Probing && lastEnd_ >= 0.0) {
    // Frames held back by a cap say nothing about the swap; only free frames are timed.
    if (++framesSeen_ > kWarmupFrames && capInterval_ < 1.0 / refreshHz_) probe_.push_back(now - lastEnd_);
    if (probe_.size() >= static_cast<size_t>(kProbeFrames)) decide();
  }
  const double step = interval();
  if (step > 0.0) {
    // Due one interval after the last due time, so the rate holds on average; a frame that ran
    // more than a whole interval late starts the count again instead of rushing to catch up.
    next_ = next_ < 0.0 ? now + step : next_ + step;
    if (next_ < now - step) next_ = now;
    if (next_ > now) {
      clock_.sleepUntil(next_);
      now = clock_.now();
    }
  } else {
    next_ = -1.0;
  }
  lastEnd_ = now;
}

void FramePacer::restart() {
  next_ = -1.0;
  lastEnd_ = -1.0;
}

}  // namespace engine
