#include "engine/render/BillboardProgram.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GlApi.h"

namespace engine {

const ShaderProgram* BillboardProgram::use(const FrameContext& frame) {
  bool built = false;
  const ShaderProgram* program = program_.get(&built);
  if (!program) return nullptr;
  if (built) {
    uViewProj_ = program->uniform("uViewProj");
    uRight_ = program->uniform("uRight");
    uUp_ = program->uniform("uUp");
  }
  program->use();
  gl::UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
  // The camera's right and up axes in world space are the first two rows of the view matrix.
  const glm::mat4& v = frame.view;
  gl::Uniform3f(uRight_, v[0][0], v[1][0], v[2][0]);
  gl::Uniform3f(uUp_, v[0][1], v[1][1], v[2][1]);
  return program;
}

}  // namespace engine
