#pragma once

#include <memory>
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/render/TextureId.h"

namespace engine {

class HttpTransfer;

/// Plays a short video from an address: prepare() downloads it into the cache folder (once per
/// address; a cached copy is used as it is), play() runs its frames in real time, looping. The
/// video is a PNG whose frames are square and stacked top to bottom (one frame when the image is
/// not a stack), shown at `frameRate`. The current frame is texture() with frameUv(); headless
/// there is no texture, but the frames still advance.
class VideoPlayer final : public Behaviour {
 public:
  std::string url;
  /// Where downloads are kept ("" : nothing is cached and prepare() fails).
  std::string cacheFolder;
  float frameRate = 12.0f;
  /// Largest video accepted, in bytes.
  size_t maxBytes = 8u << 20;

  void prepare();
  bool isPrepared() const { return prepared_; }
  /// Preparation failed (download refused, not an image); prepare() may be called again.
  bool failed() const { return failed_; }
  void play();
  void stop();
  bool isPlaying() const { return playing_; }

  TextureId texture() const { return texture_; }
  /// The part of texture() that is the current frame (u0, v0, u1, v1).
  glm::vec4 frameUv() const;
  int frameCount() const { return frames_; }
  int frame() const { return frame_; }
  /// Cache file used for `address`.
  std::string cachePath(const std::string& address) const;

 protected:
  void update() override;
  void onDestroy() override;

 private:
  void load(const std::string& path);
  void fail(const std::string& why);
  void releaseTexture();

  std::shared_ptr<const HttpTransfer> download_;
  std::string preparedUrl_;
  TextureId texture_;
  int frames_ = 0;
  int frame_ = 0;
  double clock_ = 0.0;
  bool prepared_ = false;
  bool failed_ = false;
  bool playing_ = false;
};

}  // namespace engine
