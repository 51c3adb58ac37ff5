/*
 * Fetches a stacked-frame image, keeps it on disk and steps through its frames. prepare() either
 * loads the cached file at once or starts a transfer; update() polls that transfer, stores the
 * body and passes the file to load(), which sets the frame count and creates the texture. The same
 * update() then advances the frame while playing. Problems on the way end in fail(), which drops
 * the transfer and lets prepare() be tried again.
 */
#include "engine/sdk/video/VideoPlayer.h"

#include <cstdio>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpSystem.h"
#include "engine/platform/Sha256.h"
#include "engine/prefs/PrivateFiles.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Image.h"

namespace engine {

// The name is built from a hash of the address, so it has a fixed length and holds no characters
// of the address that a file name could not take.
std::string VideoPlayer::cachePath(const std::string& address) const {
  return cacheFolder + "/video-" + Sha256::toHex(Sha256::hash(address)).substr(0, 32) + ".png";
}

void VideoPlayer::fail(const std::string& why) {
  Log::error("[Video] " + url + ": " + why);
  failed_ = true;
  download_.reset();
}

void VideoPlayer::prepare() {
  // Calling this repeatedly is cheap: nothing happens while a transfer runs or when this address
  // is already loaded. After a failure prepared_ is false, so the call goes through.
  if (download_ || (prepared_ && preparedUrl_ == url)) return;
  stop();
  releaseTexture();
  prepared_ = false;
  failed_ = false;
  if (cacheFolder.empty()) return fail("no cache folder to keep the video in");
  const std::string path = cachePath(url);
  if (private_files::exists(path)) return load(path);
  HttpClient* http = world().service<HttpClient>();
  if (!http) return fail("no HTTP client to download it with");
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return fail("not an http or https address");
  HttpSystem::of(world());
  HttpRequest r;
  r.url = url;
  r.maxBodyBytes = maxBytes;
  download_ = http->start(std::move(r));
}

void VideoPlayer::load(const std::string& path) {
  PixelImage image;
  if (!loadImage(path, image) || image.width <= 0 || image.height <= 0) {
    std::remove(path.c_str());  // a broken copy is fetched again next time
    return fail("the video is not a readable image");
  }
  // A 64x512 image gives 8 frames; 64x100 does not divide evenly and counts as one frame.
  frames_ = image.height % image.width == 0 ? image.height / image.width : 1;
  frame_ = 0;
  clock_ = 0.0;
  if (GraphicsSystem* g = world().system<GraphicsSystem>(); g && g->renderer()) {
    texture_ = g->renderer()->createTexture(image.width, image.height, image.rgba, "video " + url);
  }
  preparedUrl_ = url;
  prepared_ = true;
}

void VideoPlayer::play() {
  // A request made before preparation has finished is dropped, not remembered, so callers wait for
  // isPrepared() first.
  if (prepared_) playing_ = true;
}

void VideoPlayer::stop() {
  playing_ = false;
  frame_ = 0;
  clock_ = 0.0;
}

glm::vec4 VideoPlayer::frameUv() const {
  if (frames_ <= 1) return {0.0f, 0.0f, 1.0f, 1.0f};
  // With 4 frames, frame 1 covers v from 0.25 to 0.5.
  const float h = 1.0f / static_cast<float>(frames_);
  return {0.0f, h * static_cast<float>(frame_), 1.0f, h * static_cast<float>(frame_ + 1)};
}

void VideoPlayer::update() {
  if (download_ && download_->isDone()) {
    const std::shared_ptr<const HttpTransfer> done = std::move(download_);
    download_.reset();
    if (done->failed()) return fail("download failed (" + done->error() + ")");
    if (const std::string why = private_files::makeFolders(cacheFolder); !why.empty()) return fail(why);
    const std::string path = cachePath(url);
    // Written under a temporary name and renamed afterwards, so a write cut short does not leave a
    // partial file where prepare() looks for a cached copy.
    const std::string tmp = path + ".part";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(done->body().data(), static_cast<std::streamsize>(done->body().size()));
      if (!out) {
        std::remove(tmp.c_str());
        return fail("cannot write " + tmp);
      }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot write " + path);
    load(path);
  }
  if (playing_ && frames_ > 1 && frameRate > 0.0f) {
    clock_ += world().time().unscaledDeltaTime;
    const double step = 1.0 / frameRate;
    // The remainder stays in clock_, so the rate holds at uneven frame times: at 12 frames per
    // second a 0.2 s update advances two frames and keeps about 0.033 s.
    while (clock_ >= step) {
      clock_ -= step;
      frame_ = (frame_ + 1) % frames_;
    }
  }
}

void VideoPlayer::releaseTexture() {
  if (!texture_) return;
  if (GraphicsSystem* g = world().system<GraphicsSystem>(); g && g->renderer()) g->renderer()->destroyTexture(texture_);
  texture_ = {};
}

void VideoPlayer::onDestroy() { releaseTexture(); }

}  // namespace engine
