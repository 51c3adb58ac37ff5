/*
 * Holds the GLSL pairs for outlines, shadows on the backdrop and decals. All pairs hand data over
 * in the same four slots (vSlot0, vSlot1, vSlot2, vFlat): a vertex stage writes each slot on every
 * path, filling unused parts from spareSlot(), and the fragment stage renames the ones it reads.
 * Moving a value to another slot therefore means changing both stages. The two shadow fragment
 * stages compute depth by one formula, so shapes and boxes given the same depth uniforms can
 * compete in one depth test.
 */
#include "engine/render/LookShaders.h"

#include "engine/render/ShaderVaryings.h"

namespace engine::shaders {

// The push happens after uModel, so the line keeps its width in world units however the mesh is
// scaled. A uWidth of 0.04 with a vertex alpha of 0.5 moves that vertex 0.02; alpha 0 leaves it on
// the surface, without a line.
const char* const kOutlineVertex = SNIPDROP_SHARED_VARYINGS_VERTEX R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;      // alpha: how much of the line this part of the mesh gets
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform float uWidth;     // world units
void main() {
  // The shell: every vertex pushed out along its normal; only its back faces are drawn, so it
  // shows as a line just outside the silhouette and behind the mesh itself.
  vec3 n = normalize(uNormalMatrix * aNormal);
  vec4 world = uModel * vec4(aPosition, 1.0);
  vSlot0 = spareSlot(0);
  vSlot1 = spareSlot(1);
  vSlot2 = spareSlot(2).xy;
  vFlat = spareSlot(3);
  gl_Position = uViewProj * vec4(world.xyz + n * uWidth * aColor.a, 1.0);
}
)";

// The colour is multiplied by its alpha here, so the blend state must not do it again: (1, 0.5, 0,
// 0.5) becomes (0.5, 0.25, 0, 0.5) before sharedInputs() is added.
const char* const kOutlineFragment = SNIPDROP_SHARED_VARYINGS_FRAGMENT R"(
uniform vec4 uColor;      // sRGB, straight alpha
out vec4 fragColor;
void main() { fragColor = vec4(uColor.rgb * uColor.a, uColor.a) + sharedInputs(); }
)";

const char* const kDropShadowVertex = SNIPDROP_SHARED_VARYINGS_VERTEX R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec3 uOffset;     // world units, the way the light throws the shadow
uniform float uGrow;      // world units the shape grows by before its edge fades
uniform float uDepth;     // where in the depth range the shadows lie (just before the far plane)
void main() {
  // Without softness the normal matrix is not set: the normals then take no part.
  vec3 n = uGrow > 0.0 ? normalize(uNormalMatrix * aNormal) : vec3(0.0, 0.0, 1.0);
  vec3 world = (uModel * vec4(aPosition, 1.0)).xyz + n * uGrow;
  // The camera looks down -z: 1 where the surface faces it (or faces straight away), 0 along the
  // silhouette, so a round shape's shadow fades towards its rim.
  vSlot0 = spareSlot(0);
  vSlot1 = spareSlot(1);
  vSlot2 = vec2(abs(n.z), spareSlot(2).y);
  vFlat = spareSlot(3);
  vec4 clip = uViewProj * vec4(world + uOffset, 1.0);
  clip.z = uDepth * clip.w;
  gl_Position = clip;
}
)";

// Depth is taken from `a` before uColor.a is applied, so it ranks fragments by coverage, not by
// the shadow's opacity. With uDepth 0.99 and uDepthSpread 0.005, full coverage lands at 0.995 and
// none at 0.9975. The test on uFeather also avoids smoothstep with equal edges, which GLSL leaves
// undefined.
const char* const kDropShadowFragment = SNIPDROP_SHARED_VARYINGS_FRAGMENT R"(
#define vFacing vSlot2.x
uniform vec4 uColor;      // sRGB, straight alpha
uniform float uFeather;   // facing below which the shadow fades (0: a hard edge)
uniform float uDepth;
uniform float uDepthSpread;
out vec4 fragColor;
void main() {
  float a = uFeather > 0.0 ? smoothstep(0.0, uFeather, vFacing) : 1.0;
  // Darker fragments lie nearer: where shapes overlap, the darkest of them wins the depth test
  // and the faint rim of one never hides the core of another; nothing darkens twice.
  gl_FragDepth = (uDepth + (1.0 - a) * uDepthSpread) * 0.5 + 0.5;
  a *= uColor.a;
  fragColor = vec4(uColor.rgb * a, a) + sharedInputs();
}
)";

const char* const kDropShadowBoxVertex = SNIPDROP_SHARED_VARYINGS_VERTEX R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;     // per face
layout(location = 4) in mat4 aModel;      // one box per instance (locations 4 to 7)
uniform mat4 uViewProj;
uniform vec3 uOffset;
uniform float uGrow;
uniform float uDepth;
// The point in the box's own axes, world units from its centre, and the grown box's half sizes
// on those axes.
#define vLocal vSlot1
#define vHalf vFlat
void main() {
  vSlot0 = spareSlot(0);
  vSlot2 = spareSlot(2).xy;
  // Only the faces turned towards the camera (it looks down -z): one layer, as the box is seen.
  // The others are moved out of view, whole, and draw nothing.
  if ((transpose(inverse(mat3(aModel))) * aNormal).z <= 1e-4) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    vLocal = vec4(vec3(0.0), spareSlot(1).w);
    vHalf = vec4(vec3(1.0), spareSlot(3).w);
    return;
  }
  // Each face moves out by uGrow in the world, whatever the box's scale on that axis.
  vec3 axisLength = vec3(length(aModel[0].xyz), length(aModel[1].xyz), length(aModel[2].xyz));
  vec3 world = (aModel * vec4(aPosition + sign(aPosition) * uGrow / max(axisLength, vec3(1e-4)), 1.0)).xyz;
  vec3 halfSize = axisLength * 0.5 + vec3(uGrow);
  vLocal = vec4(sign(aPosition) * halfSize, spareSlot(1).w);
  // An axis that points at the camera is no edge on the screen: it never fades.
  vec3 towardsCamera = abs(vec3(aModel[0].z, aModel[1].z, aModel[2].z)) / max(axisLength, vec3(1e-4));
  vHalf = vec4(mix(halfSize, vec3(1e6), step(vec3(0.7), towardsCamera)), spareSlot(3).w);
  vec4 clip = uViewProj * vec4(world + uOffset, 1.0);
  clip.z = uDepth * clip.w;
  gl_Position = clip;
}
)";

// `inside` is the distance to the grown edge on each axis. With uGrow 0.2 and a half size of 2.2,
// a point at 2.0 gets 1, at 2.1 gets 0.5 and at 2.2 gets 0. The factors multiply, so a corner at
// 2.1 on two axes drops to 0.25. The 1e-4 floor keeps the smoothstep edges apart when uGrow is 0.
const char* const kDropShadowBoxFragment = SNIPDROP_SHARED_VARYINGS_FRAGMENT R"(
#define vLocal vSlot1.xyz
#define vHalf vFlat.xyz
uniform vec4 uColor;
uniform float uGrow;
uniform float uDepth;
uniform float uDepthSpread;
out vec4 fragColor;
void main() {
  // Full over the box itself, fading to nothing at the grown edge: boxes that touch or overlap
  // leave no light seam between their shadows.
  vec3 inside = vHalf - abs(vLocal);
  vec3 f = smoothstep(vec3(0.0), vec3(max(uGrow, 1e-4)), inside);
  float a = f.x * f.y * f.z;
  gl_FragDepth = (uDepth + (1.0 - a) * uDepthSpread) * 0.5 + 0.5;
  a *= uColor.a;
  fragColor = vec4(uColor.rgb * a, a) + sharedInputs();
}
)";

// Adding 0.5 before the cast rounds the kind, which travels as a float. Kind 0 ignores the
// rotation: size 2 with a depth share of 0.5 covers 2 units in x and 1 in z. Other kinds ignore
// the depth share and turn by aShape.z radians in the plane of uRight and uUp.
const char* const kDecalVertex = SNIPDROP_SHARED_VARYINGS_VERTEX R"(
layout(location = 0) in vec2 aCorner;      // -0.5 .. 0.5
layout(location = 1) in vec4 aCenterSize;  // world centre, size
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;       // kind, depth share (blobs), rotation, unused
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
void main() {
  vec3 world;
  int vKind = int(aShape.x + 0.5);
  if (vKind == 0) {
    // A contact shadow lies flat on the surface under it: across in x, into the scene in z.
    world = aCenterSize.xyz + vec3(aCorner.x * aCenterSize.w, 0.0, aCorner.y * aCenterSize.w * aShape.y);
  } else {
    float c = cos(aShape.z);
    float s = sin(aShape.z);
    vec2 r = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * aCenterSize.w;
    world = aCenterSize.xyz + uRight * r.x + uUp * r.y;
  }
  vSlot0 = aColor;
  vSlot1 = spareSlot(1);
  vSlot2 = aCorner * 2.0;
  vFlat = vec4(float(vKind), spareSlot(3).yzw);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// vCorner runs from -1 to 1, so `d` reaches 1.41 in the quad's corners; step() cuts the glint off
// beyond 1, and the blob's smoothstep has already reached zero there. A glint writes alpha 0,
// which under premultiplied blending leaves the destination at full strength and makes the colour
// purely additive. At its centre core and rays sum to 1 + 2 * 0.8 = 2.6, hence the clamp.
const char* const kDecalFragment = SNIPDROP_SHARED_VARYINGS_FRAGMENT R"(
#define vColor vSlot0
#define vCorner vSlot2
#define vKind int(vFlat.x)
out vec4 fragColor;
void main() {
  float d = length(vCorner);
  if (vKind == 0) {
    // Darkest under the body, fading to nothing at the rim.
    float a = vColor.a * (1.0 - smoothstep(0.15, 1.0, d));
    fragColor = vec4(vColor.rgb * a, a) + sharedInputs();
  } else {
    // A glint: a soft core and four thin rays, added to what is below.
    vec2 q = abs(vCorner);
    float rays = max(1.0 - smoothstep(0.0, 0.08, q.y) , 0.0) * (1.0 - q.x) +
                 max(1.0 - smoothstep(0.0, 0.08, q.x), 0.0) * (1.0 - q.y);
    float core = exp(-d * d * 18.0);
    float a = clamp(core + rays * 0.8, 0.0, 1.0) * vColor.a * step(d, 1.0);
    fragColor = vec4(vColor.rgb * a, 0.0) + sharedInputs();
  }
}
)";

}  // namespace engine::shaders
