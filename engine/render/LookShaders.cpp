#include "engine/render/LookShaders.h"

namespace engine::shaders {

const char* const kOutlineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform float uWidth;     // world units
void main() {
  // The shell: every vertex pushed out along its normal; only its back faces are drawn, so it
  // shows as a line just outside the silhouette and behind the mesh itself.
  vec3 n = normalize(uNormalMatrix * aNormal);
  vec4 world = uModel * vec4(aPosition, 1.0);
  gl_Position = uViewProj * vec4(world.xyz + n * uWidth, 1.0);
}
)";

const char* const kOutlineFragment = R"(#version 330 core
uniform vec4 uColor;      // sRGB, straight alpha
out vec4 fragColor;
void main() { fragColor = vec4(uColor.rgb * uColor.a, uColor.a); }
)";

const char* const kSilhouetteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProj;
uniform mat4 uModel;
void main() { gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

const char* const kSilhouetteFragment = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* const kFullScreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kBlurFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec2 uStep;       // one texel along the blur's direction
out vec4 fragColor;
void main() {
  // Nine taps of a Gaussian, read as five with the linear filter between pairs of texels.
  float a = texture(uTexture, vUv).r * 0.2270270270;
  a += (texture(uTexture, vUv + uStep * 1.3846153846).r + texture(uTexture, vUv - uStep * 1.3846153846).r) * 0.3162162162;
  a += (texture(uTexture, vUv + uStep * 3.2307692308).r + texture(uTexture, vUv - uStep * 3.2307692308).r) * 0.0702702703;
  fragColor = vec4(a);
}
)";

const char* const kShadowCompositeFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;      // shadow colour and strength
out vec4 fragColor;
void main() {
  float a = texture(uTexture, vUv).r * uColor.a;
  fragColor = vec4(uColor.rgb * a, a);
}
)";

const char* const kDecalVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;      // -0.5 .. 0.5
layout(location = 1) in vec4 aCenterSize;  // world centre, size
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;       // kind, depth share (blobs), rotation, unused
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
flat out int vKind;
void main() {
  vec3 world;
  vKind = int(aShape.x + 0.5);
  if (vKind == 0) {
    // A contact shadow lies flat on the surface under it: across in x, into the scene in z.
    world = aCenterSize.xyz + vec3(aCorner.x * aCenterSize.w, 0.0, aCorner.y * aCenterSize.w * aShape.y);
  } else {
    float c = cos(aShape.z);
    float s = sin(aShape.z);
    vec2 r = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * aCenterSize.w;
    world = aCenterSize.xyz + uRight * r.x + uUp * r.y;
  }
  vCorner = aCorner * 2.0;
  vColor = aColor;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kDecalFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
flat in int vKind;
out vec4 fragColor;
void main() {
  float d = length(vCorner);
  if (vKind == 0) {
    // Darkest under the body, fading to nothing at the rim.
    float a = vColor.a * (1.0 - smoothstep(0.15, 1.0, d));
    fragColor = vec4(vColor.rgb * a, a);
  } else {
    // A glint: a soft core and four thin rays, added to what is below.
    vec2 q = abs(vCorner);
    float rays = max(1.0 - smoothstep(0.0, 0.08, q.y) , 0.0) * (1.0 - q.x) +
                 max(1.0 - smoothstep(0.0, 0.08, q.x), 0.0) * (1.0 - q.y);
    float core = exp(-d * d * 18.0);
    float a = clamp(core + rays * 0.8, 0.0, 1.0) * vColor.a * step(d, 1.0);
    fragColor = vec4(vColor.rgb * a, 0.0);
  }
}
)";

}  // namespace engine::shaders
