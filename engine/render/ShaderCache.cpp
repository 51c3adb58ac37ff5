/*
 * Saves linked GL programs as files and loads them back on a later start. The constructor decides
 * once whether the cache can work and records the driver's identity; load and store do nothing
 * when it cannot. Both compute the same key from driver and sources, so a file made under other
 * conditions is passed over. A failed load returns 0, which tells the caller to compile and then
 * store the result over the old file.
 */
#include "engine/render/ShaderCache.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"

namespace engine {
namespace {

constexpr char kMagic[4] = {'S', 'D', 'P', 'B'};

// FNV-1a, 64 bits: enough to tell sources and drivers apart; the driver checks the binary itself.
uint64_t fnv(uint64_t h, const char* text) {
  for (const char* c = text; c && *c; ++c) {
    h ^= static_cast<unsigned char>(*c);
    h *= 1099511628211ull;
  }
  // The extra multiply marks the end of a text, so moving characters from the end of one source to
  // the start of the next changes the key. A null text adds just this step.
  return h * 1099511628211ull;
}

const char* glString(GLenum name) {
  const auto* s = reinterpret_cast<const char*>(gl::GetString(name));
  return s ? s : "";
}

// Written and read as raw bytes, so a changed field changes the file layout; change kMagic along
// with it, or older files are misread.
struct Header {
  char magic[4];
  uint32_t format;
  uint64_t key;
  uint32_t length;
};

}  // namespace

ShaderCache::ShaderCache(std::string folder) : folder_(std::move(folder)) {
  // These entry points are null when the driver does not offer them, so they are tested before
  // anything relies on them.
  if (folder_.empty() || !gl::ProgramBinary || !gl::GetProgramBinary || !gl::ProgramParameteri) return;
  GLint formats = 0;
  gl::GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  // A driver that does not know the query raises an error; left pending, it would be taken for a
  // failure of a later call, such as the check in store.
  while (gl::GetError() != GL_NO_ERROR) {
  }
  if (formats <= 0) return;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    Log::warning("[render] shader cache folder " + folder_ + " cannot be made (" + ec.message() +
                 "); shaders compile at every start");
    return;
  }
  driver_ = std::string(glString(GL_VENDOR)) + "|" + glString(GL_RENDERER) + "|" + glString(GL_VERSION) + "|" +
            glString(GL_SHADING_LANGUAGE_VERSION);
  usable_ = true;
}

std::string ShaderCache::path(const std::string& name) const { return folder_ + "/" + name + ".glbin"; }

uint64_t ShaderCache::key(const char* vertexSource, const char* fragmentSource) const {
  return fnv(fnv(fnv(1469598103934665603ull, driver_.c_str()), vertexSource), fragmentSource);
}

uint32_t ShaderCache::load(const std::string& name, const char* vertexSource, const char* fragmentSource) const {
  if (!usable_) return 0;
  std::ifstream in(path(name), std::ios::binary);
  if (!in) return 0;
  Header h{};
  in.read(reinterpret_cast<char*>(&h), sizeof h);
  // The length is checked before the allocation below, so a damaged header cannot ask for more
  // than 64 MiB.
  if (!in || std::memcmp(h.magic, kMagic, 4) != 0 || h.key != key(vertexSource, fragmentSource) ||
      h.length == 0 || h.length > (64u << 20)) {
    return 0;
  }
  std::vector<char> binary(h.length);
  in.read(binary.data(), static_cast<std::streamsize>(binary.size()));
  if (!in) return 0;
  const GLuint program = gl::CreateProgram();
  gl::ProgramBinary(program, h.format, binary.data(), static_cast<GLsizei>(binary.size()));
  GLint ok = GL_FALSE;
  gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
  // A rejected binary can raise a GL error as well as fail to link. The link status decides, and
  // the error is cleared so that later checks do not see it.
  while (gl::GetError() != GL_NO_ERROR) {
  }
  if (ok != GL_TRUE) {
    Log::info("[render] stored program '" + name + "' no longer fits the driver; compiling it again");
    gl::DeleteProgram(program);
    return 0;
  }
  ++loaded_;
  return program;
}

void ShaderCache::store(const std::string& name, const char* vertexSource, const char* fragmentSource,
                        uint32_t program) const {
  if (!usable_) return;
  GLint length = 0;
  gl::GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  // A length of 0 means that the driver has no binary to give for this program.
  if (length <= 0) return;
  std::vector<char> binary(static_cast<size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  gl::GetProgramBinary(program, length, &written, &format, binary.data());
  if (gl::GetError() != GL_NO_ERROR || written <= 0) return;
  Header h{};
  std::memcpy(h.magic, kMagic, 4);
  h.format = format;
  h.key = key(vertexSource, fragmentSource);
  // The driver may write fewer bytes than it announced, so the written count is what goes into the
  // header and the file.
  h.length = static_cast<uint32_t>(written);
  // Written beside and renamed over, so a crash never leaves half a binary under the name.
  const std::string final = path(name);
  const std::string temp = final + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(binary.data(), written);
    if (!out) {
      Log::warning("[render] cannot write the shader cache file " + temp);
      return;
    }
  }
  if (std::rename(temp.c_str(), final.c_str()) != 0) {
    Log::warning("[render] cannot write the shader cache file " + final);
    return;
  }
  ++stored_;
}

}  // namespace engine
