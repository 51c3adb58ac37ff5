/*
 * Checks pixels on their way between memory, PNG files, textures and the rendered frame. The
 * drawing tests share one GL context and skip without it; they fill a DrawList with rectangles
 * given by centre and size in pixels, y running down, render it over flat grey and sample the
 * result. Textures live in the shared renderer, so a test that creates one destroys it at its end.
 * The last two tests exercise the PNG reader and writer without GL, against SDL_image and by round
 * trip.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GlTestContext.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using test::colorDistance;

// The process id keeps test programs running side by side off each other's files; within one
// process the name alone must differ.
std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("snipdrop_render_" + std::to_string(getpid()) + "_" + name)).string();
}

TEST(Screenshot, PngKeepsTheScreenUpright) {
  GL_TEST_CONTEXT(gl);
  DrawList list;
  const glm::vec2 s(gl->size());
  list.rect({{s.x * 0.5f, 10.0f}, {s.x, 20.0f}}, {1.0f, 0.0f, 0.0f, 1.0f});         // top band
  list.rect({{s.x * 0.5f, s.y - 10.0f}, {s.x, 20.0f}}, {0.0f, 0.0f, 1.0f, 1.0f});   // bottom band
  list.rect({{10.0f, s.y * 0.5f}, {20.0f, 40.0f}}, {0.0f, 1.0f, 0.0f, 1.0f});        // left mark
  // The render has to come first: saveScreenshot takes no list and stores the frame already drawn.
  const PixelImage frame = gl->renderAndRead(list);
  const std::string path = tempPath("upright.png");
  ASSERT_TRUE(gl->renderer->saveScreenshot(path));

  PixelImage png;
  ASSERT_TRUE(loadImage(path, png));
  std::filesystem::remove(path);
  ASSERT_EQ(png.width, gl->size().x);
  ASSERT_EQ(png.height, gl->size().y);
  EXPECT_LE(colorDistance(png.at(5, 5), {255, 0, 0, 255}), 0);
  EXPECT_LE(colorDistance(png.at(5, png.height - 5), {0, 0, 255, 255}), 0);
  EXPECT_LE(colorDistance(png.at(5, png.height / 2), {0, 255, 0, 255}), 0);
  // No band or mark reaches the right side at mid height, so the grey backdrop shows: 0.5 * 255 =
  // 127.5, hence 128 with a tolerance.
  EXPECT_LE(colorDistance(png.at(png.width - 5, png.height / 2), {128, 128, 128, 255}), 2);
  EXPECT_EQ(png.at(0, 0).a, 255);
  // Byte for byte the same as the direct readback, so both agree on row order and the file loses
  // nothing.
  EXPECT_EQ(png.rgba, frame.rgba);
}

TEST(Screenshot, UnwritablePathIsReported) {
  GL_TEST_CONTEXT(gl);
  gl->renderAndRead(DrawList{});
  LogCapture log;
  EXPECT_FALSE(gl->renderer->saveScreenshot("/nonexistent/dir/shot.png"));
  EXPECT_TRUE(log.contains("/nonexistent/dir/shot.png"));
}

// A 2x2 texture: red, green on the top row; blue, white below.
std::vector<uint8_t> quadrants() {
  return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
}

TEST(Textures, ImageIsDrawnTopRowFirstAndTinted) {
  GL_TEST_CONTEXT(gl);
  const TextureId id = gl->renderer->createTexture(2, 2, quadrants(), "quadrants");
  ASSERT_TRUE(id);
  EXPECT_EQ(gl->renderer->textureSize(id), glm::ivec2(2, 2));
  DrawList list;
  list.image({{60.0f, 60.0f}, {100.0f, 100.0f}}, id);
  list.image({{60.0f, 200.0f}, {100.0f, 100.0f}}, id, {1.0f, 1.0f, 1.0f, 0.5f});
  // Only the right column of the texture, stretched over the whole rectangle.
  list.image({{180.0f, 60.0f}, {100.0f, 100.0f}}, id, glm::vec4(1.0f), {0.75f, 0.0f, 1.0f, 1.0f});
  const PixelImage image = gl->renderAndRead(list);
  // The first image covers 10 to 110 on both axes, with texel centres at 35 and 85. Samples 5
  // pixels inside its corners lie beyond those centres, where even linear filtering with clamped
  // edges gives one pure texel.
  EXPECT_LE(colorDistance(image.at(15, 15), {255, 0, 0, 255}), 2);
  EXPECT_LE(colorDistance(image.at(105, 15), {0, 255, 0, 255}), 2);
  EXPECT_LE(colorDistance(image.at(15, 105), {0, 0, 255, 255}), 2);
  EXPECT_LE(colorDistance(image.at(105, 105), {255, 255, 255, 255}), 2);
  // Alpha 0.5 mixes red (255, 0, 0) with grey 128: 127.5 + 64 is about 191 for red, and 64 for
  // green and blue.
  EXPECT_LE(colorDistance(image.at(15, 155), {191, 64, 64, 255}), 2);  // half red over grey
  // The image's left edge starts at u 0.75, the centre of the right texel, so even its leftmost
  // pixels carry no red or blue from the left column.
  EXPECT_LE(colorDistance(image.at(135, 15), {0, 255, 0, 255}), 2);
  EXPECT_LE(colorDistance(image.at(135, 105), {255, 255, 255, 255}), 2);
  gl->renderer->destroyTexture(id);
}

// Textured and plain items alternate (a, fill, b, rounded fill, a), so a renderer that grouped
// them by kind or kept a stale texture bound would show wrong colours at the sampled points.
TEST(Textures, MixedOverlayKindsKeepSubmissionOrderAndTheirTextures) {
  GL_TEST_CONTEXT(gl);
  const TextureId a = gl->renderer->createTexture(2, 2, quadrants(), "a");
  const std::vector<uint8_t> yellow = {255, 255, 0, 255};
  const TextureId b = gl->renderer->createTexture(1, 1, yellow, "b");
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  DrawList list;
  list.image({{60.0f, 60.0f}, {100.0f, 100.0f}}, a);
  // A plain fill over the image's lower right quarter: drawn after it, so on top.
  list.rect({{85.0f, 85.0f}, {50.0f, 50.0f}}, {0.0f, 0.0f, 0.0f, 1.0f});
  // A rounded image of the other texture: its middle is yellow, its corner backdrop.
  list.image({{180.0f, 60.0f}, {100.0f, 100.0f}, 0.0f, 40.0f}, b);
  // A rounded fill, then the first texture again: the texture is bound anew after the others.
  list.rect({{60.0f, 200.0f}, {60.0f, 60.0f}, 0.0f, 20.0f}, {0.0f, 1.0f, 1.0f, 1.0f});
  list.image({{180.0f, 200.0f}, {100.0f, 100.0f}}, a);
  FrameStats stats;
  const PixelImage image = gl->renderAndRead(list, &stats);
  EXPECT_LE(colorDistance(image.at(15, 15), {255, 0, 0, 255}), 2);
  // The image alone would be white here; black proves that the fill came later.
  EXPECT_LE(colorDistance(image.at(100, 100), {0, 0, 0, 255}), 2);
  EXPECT_LE(colorDistance(image.at(180, 60), {255, 255, 0, 255}), 2);
  // The corner arc has its centre at (170, 50) and radius 40. This point is 37 pixels away on both
  // axes, about 52 in a straight line, so it lies outside the rounding.
  EXPECT_LE(colorDistance(image.at(133, 13), {128, 128, 128, 255}), 2);
  EXPECT_LE(colorDistance(image.at(60, 200), {0, 255, 255, 255}), 2);
  // Same reasoning with radius 20 around (50, 190): 18 pixels on both axes is about 25, outside
  // the arc.
  EXPECT_LE(colorDistance(image.at(32, 172), {128, 128, 128, 255}), 2);
  EXPECT_LE(colorDistance(image.at(135, 155), {255, 0, 0, 255}), 2);
  EXPECT_LE(colorDistance(image.at(225, 245), {255, 255, 255, 255}), 2);
  EXPECT_EQ(stats.overlayItems, 5u);
  gl->renderer->destroyTexture(a);
  gl->renderer->destroyTexture(b);
}

TEST(Textures, DestroyedTextureIdDrawsNothing) {
  GL_TEST_CONTEXT(gl);
  const TextureId old = gl->renderer->createTexture(2, 2, quadrants(), "old");
  gl->renderer->destroyTexture(old);
  // The slot is reused; the old id must not reach the new texture.
  const TextureId fresh = gl->renderer->createTexture(2, 2, quadrants(), "fresh");
  // Equal index but unequal ids: an id holds more than its slot number, which is how a stale one
  // is told from its successor.
  EXPECT_EQ(fresh.index, old.index);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(gl->renderer->textureSize(old), glm::ivec2(0, 0));
  DrawList list;
  list.image({{60.0f, 60.0f}, {100.0f, 100.0f}}, old);
  FrameStats stats;
  const PixelImage image = gl->renderAndRead(list, &stats);
  EXPECT_LE(colorDistance(image.at(15, 15), {128, 128, 128, 255}), 2);
  // An item with a dead texture is dropped before it is counted, not drawn with a substitute.
  EXPECT_EQ(stats.overlayItems, 0u);
  gl->renderer->destroyTexture(old);  // again: ignored, and `fresh` survives
  EXPECT_EQ(gl->renderer->textureSize(fresh), glm::ivec2(2, 2));
  gl->renderer->destroyTexture(fresh);
}

TEST(Textures, BadInputIsRefusedWithTheNameInTheLog) {
  GL_TEST_CONTEXT(gl);
  // The capture must exist before the calls whose messages it is to collect.
  LogCapture log;
  EXPECT_FALSE(gl->renderer->createTexture(0, 4, quadrants(), "zero-wide"));
  EXPECT_TRUE(log.contains("zero-wide"));
  // A 4x4 RGBA texture needs 64 bytes and quadrants() has 16, so the size has to be checked before
  // the data is read.
  EXPECT_FALSE(gl->renderer->createTexture(4, 4, quadrants(), "short-data"));
  EXPECT_TRUE(log.contains("short-data"));
  EXPECT_FALSE(gl->renderer->loadTexture("/nonexistent/Sprites/coin.png"));
  EXPECT_TRUE(log.contains("/nonexistent/Sprites/coin.png"));
}

TEST(Textures, PngFileLoadsAsTexture) {
  GL_TEST_CONTEXT(gl);
  PixelImage source;
  source.width = 2;
  source.height = 2;
  source.rgba = quadrants();
  const std::string path = tempPath("quadrants.png");
  ASSERT_TRUE(savePng(source, path));
  const TextureId id = gl->renderer->loadTexture(path);
  // The file goes before anything is drawn, so the texture must already hold its own pixels.
  std::filesystem::remove(path);
  ASSERT_TRUE(id);
  DrawList list;
  list.image({{60.0f, 60.0f}, {100.0f, 100.0f}}, id);
  const PixelImage image = gl->renderAndRead(list);
  EXPECT_LE(colorDistance(image.at(15, 15), {255, 0, 0, 255}), 2);
  EXPECT_LE(colorDistance(image.at(15, 105), {0, 0, 255, 255}), 2);
  gl->renderer->destroyTexture(id);
}

}  // namespace
// Every image the game ships decodes to the same pixels as SDL_image gives them (the reader
// it used before): palettes, grey, 16-bit channels and missing alpha all end as the same RGBA.
TEST(PngFiles, EveryPackagedImageDecodesAsSdlImageDecodesIt) {
  // Without the variable the assets folder is looked up in the working directory, and the test
  // fails if it is not there.
  const char* src = std::getenv("SNIPDROP_SOURCE_DIR");
  const std::filesystem::path assets = std::filesystem::path(src ? src : ".") / "assets";
  ASSERT_TRUE(std::filesystem::is_directory(assets)) << assets;
  int compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(assets)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
    const std::string path = entry.path().string();
    PixelImage ours;
    ASSERT_TRUE(loadImage(path, ours)) << path;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << path << ": " << IMG_GetError();
    // RGBA32 means the bytes R, G, B, A in memory on either byte order, the layout
    // PixelImage::rgba is compared in.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr) << path;
    std::vector<uint8_t> theirs(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    for (int y = 0; y < rgba->h; ++y) {
      // A surface row may be padded, so rows start pitch bytes apart, while the target packs them
      // at width * 4. Copying the whole block at once would carry the padding along.
      const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
      std::copy(row, row + static_cast<ptrdiff_t>(rgba->w) * 4, theirs.begin() + static_cast<ptrdiff_t>(y) * rgba->w * 4);
    }
    EXPECT_EQ(ours.width, rgba->w) << path;
    EXPECT_EQ(ours.height, rgba->h) << path;
    EXPECT_TRUE(ours.rgba == theirs) << path << ": the pixels differ";
    SDL_FreeSurface(rgba);
    ++compared;
  }
  // An empty folder would otherwise pass without a single comparison.
  EXPECT_GT(compared, 0) << "no PNG under " << assets;
}

// Written and read back exactly, alpha included; a file that is no PNG is refused by name.
TEST(PngFiles, RoundTripAndBrokenFiles) {
  PixelImage source;
  source.width = 3;
  source.height = 2;
  // Unequal sides expose swapped dimensions, and the blue pixel with alpha 0 loses its colour if
  // alpha is ever multiplied in.
  source.rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 250, 251, 252, 253, 1, 2, 3, 4};
  const std::string path = tempPath("roundtrip.png");
  ASSERT_TRUE(savePng(source, path));
  PixelImage back;
  ASSERT_TRUE(loadImage(path, back));
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, source.rgba);

  const std::string broken = tempPath("broken.png");
  // The second case is a PNG signature and the start of a header chunk, cut off before its data.
  // Its length of 16 is given because the literal contains zero bytes, which would otherwise end
  // the string.
  for (const std::string& bytes : {std::string("not an image"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)}) {
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // loadImage opens it.
    std::ofstream(broken, std::ios::binary) << bytes;
    // A fresh capture on each pass keeps the first case's message from satisfying the second.
    LogCapture log;
    PixelImage none;
    EXPECT_FALSE(loadImage(broken, none));
    EXPECT_TRUE(log.contains(broken));
  }
  std::filesystem::remove(path);
  std::filesystem::remove(broken);
}

}  // namespace engine
