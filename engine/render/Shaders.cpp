/*
 * Holds the GLSL sources for a gradient backdrop, lit meshes, line strips, particle quads and 2D
 * overlay quads. Apart from the background pair, each source starts with a shared macro and passes
 * its values through the same four names: vSlot0, vSlot1, vSlot2 and vFlat. A vertex shader packs
 * its outputs into them and the matching fragment shader gives them readable names with #define,
 * so a change of packing on one side has to be made on the other too. Parts that a pass does not
 * need are filled from spareSlot(). Only the mesh pair computes in linear light and encodes at the
 * end; the others shade the colour values as they arrive.
 */
#include "engine/render/Shaders.h"

#include "engine/render/ShaderVaryings.h"

namespace engine::shaders {

// Needs a draw of three vertices starting at index 0. They give p = (0,0), (2,0) and (0,2), so
// positions (-1,-1), (3,-1) and (-1,3), and vUv runs from 0 to 1 over the visible part with y = 0
// at the bottom. A z of 1 puts the backdrop on the far plane.
const char* const kBackgroundVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  // One triangle that covers the screen; no vertex buffer needed.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// uAspect scales distances from the centre so that the glow and vignette can stay round on a
// screen that is not square. The vignette is applied after the glow and darkens it too. With
// uAspect (1,1) a corner lies at 0.707 * 1.4 = 0.99, where the smoothstep gives about 0.9 of
// uVignette, while the middle of a side gets about 0.18. The noise comes last, so that no later
// step scales it.
const char* const kBackgroundFragment = R"(#version 330 core
in vec2 vUv;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec2 uAspect;
uniform float uGlow;
uniform float uVignette;
out vec4 fragColor;
float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
  float t = smoothstep(0.0, 1.0, vUv.y);
  vec3 color = mix(uBottom, uTop, t);
  // A soft lighter glow behind the play area and a faint vignette keep the backdrop alive.
  vec2 d = (vUv - vec2(0.5, 0.62)) * uAspect;
  color += vec3(uGlow) * (1.0 - smoothstep(0.0, 0.75, length(d)));
  color *= 1.0 - uVignette * smoothstep(0.55, 1.1, length((vUv - 0.5) * uAspect * 1.4));
  // Half a level of noise hides banding in the long gradient.
  color += (hash(gl_FragCoord.xy) - 0.5) / 255.0;
  fragColor = vec4(color, 1.0);
}
)";

// The tint is made linear per vertex, so interpolation between vertices happens in linear light: a
// stored 0.5 becomes about 0.22, and white stays 1. The clamp keeps negative input away from
// pow(), whose result is undefined there. The normal leaves here without being normalized; the
// fragment shader does that after interpolation, which would shorten it anyway.
const char* const kMeshVertex = SNIPDROP_SHARED_VARYINGS_VERTEX R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;      // sRGB, white unless the mesh colours its parts
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  // The world point, the normal and the linear tint, the tint split over the slots' spare parts.
  vec3 tint = pow(clamp(aColor.rgb, 0.0, 1.0), vec3(2.2));
  vSlot0 = vec4(world.xyz, tint.r);
  vSlot1 = vec4(uNormalMatrix * aNormal, tint.g);
  vSlot2 = vec2(tint.b, spareSlot(2).y);
  vFlat = spareSlot(3);
  gl_Position = uViewProj * world;
}
)";

// An unlit surface skips the lighting, the emissive term and the shoulder, but is still encoded
// with 1/2.2 and premultiplied. Back faces flip the normal, so both sides of a thin surface take
// light. The wrap gives 0.4 / 1.4 = 0.29 at ndl = 0, which the mix with the S-curve lowers to
// about 0.26, and reaches zero at ndl = -0.4. The highlight fades in over ndl 0 to 0.2, so it does
// not show in that wrapped zone. The shoulder leaves 0.85 and below alone and turns 1.0 into 0.89;
// very bright values still pass 1, hence the final clamp.
const char* const kMeshFragment = SNIPDROP_SHARED_VARYINGS_FRAGMENT R"(
#define vWorld vSlot0.xyz
#define vNormal vSlot1.xyz
#define vTint vec3(vSlot0.w, vSlot1.w, vSlot2.x)  // linear
uniform vec3 uColor;      // linear
uniform float uAlpha;
uniform float uEmissive;
uniform int uUnlit;
uniform vec3 uToLight;    // unit, towards the light
uniform vec3 uLight;      // linear colour times intensity
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uRim;
uniform vec3 uEye;
out vec4 fragColor;
void main() {
  vec3 base = uColor * vTint;
  vec3 color = base;
  if (uUnlit == 0) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uEye - vWorld);
    float ndl = dot(n, uToLight);
    // Wrapped Lambert: the terminator is soft and shadow sides never go flat black.
    float diffuse = clamp((ndl + 0.4) / 1.4, 0.0, 1.0);
    diffuse = mix(diffuse, diffuse * diffuse * (3.0 - 2.0 * diffuse), 0.35);
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 h = normalize(uToLight + v);
    float specular = pow(max(dot(n, h), 0.0), 40.0) * 0.18 * smoothstep(0.0, 0.2, ndl);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * uRim;
    color = base * (ambient + uLight * diffuse) + uLight * specular + rim * mix(uSky, vec3(1.0), 0.5);
    color += base * uEmissive;
    // Gentle shoulder instead of a hard clip, so bright faces keep their hue.
    color = color / (1.0 + max(color - 0.85, 0.0) * 0.8);
  }
  color = pow(clamp(color, 0.0, 1.0), vec3(1.0 / 2.2));
  fragColor = vec4(color * uAlpha, uAlpha) + sharedInputs();
}
)";

// Positions are already in world space, as no model matrix is applied. aAcross is the coordinate
// over the strip's width, which the fragment shader expects to run from -1 at one edge to 1 at the
// other.
const char* const kLineVertex = SNIPDROP_SHARED_VARYINGS_VERTEX R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in float aAcross;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
void main() {
  vSlot0 = aColor;
  vSlot1 = spareSlot(1);
  vSlot2 = vec2(aAcross, spareSlot(2).y);
  vFlat = spareSlot(3);
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The shade is 0.72 at the edges, about 1.0 in the middle and peaks near 1.10 at vAcross = 0.35,
// so the colour is capped at 1 before alpha multiplies it. fwidth() ties the edge fade to about
// 1.5 screen pixels, whatever the strip's width. The max() under the root covers interpolated
// values slightly beyond 1.
const char* const kLineFragment = SNIPDROP_SHARED_VARYINGS_FRAGMENT R"(
#define vColor vSlot0
#define vAcross vSlot2.x
out vec4 fragColor;
void main() {
  float t = abs(vAcross);
  // Shade across the strip like a lit tube, brightest a little off centre.
  float tube = sqrt(max(1.0 - t * t, 0.0));
  float shade = 0.72 + 0.28 * tube + 0.12 * pow(max(1.0 - abs(vAcross - 0.35) * 2.5, 0.0), 2.0);
  float aa = 1.0 - smoothstep(1.0 - 1.5 * fwidth(vAcross), 1.0, t);
  float alpha = vColor.a * aa;
  fragColor = vec4(min(vColor.rgb * shade, vec3(1.0)) * alpha, alpha) + sharedInputs();
}
)";

// Turns the corner by the angle in radians, scales it by the size in aPositionSize.w and spreads
// it along uRight and uUp, so the quad lies in the plane of those two vectors. With size 2 and no
// rotation, corner (0.5, 0.5) lands one unit right and one up. vSlot2 takes the unrotated corner,
// stretched to -1 .. 1, because the fragment shader measures the shape in the quad's own axes.
// Adding 0.5 before the int cast rounds, so a shape arriving as 0.999 still counts as 1.
const char* const kParticleVertex = SNIPDROP_SHARED_VARYINGS_VERTEX R"(
layout(location = 0) in vec2 aCorner;      // -0.5 .. 0.5
layout(location = 1) in vec4 aPositionSize;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aRotationShape;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
void main() {
  float c = cos(aRotationShape.x);
  float s = sin(aRotationShape.x);
  vec2 r = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * aPositionSize.w;
  vec3 world = aPositionSize.xyz + uRight * r.x + uUp * r.y;
  vSlot0 = aColor;
  vSlot1 = spareSlot(1);
  vSlot2 = aCorner * 2.0;
  vFlat = vec4(float(int(aRotationShape.y + 0.5)), spareSlot(3).yzw);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Shape 0 is a disc, measured by the distance from the centre; other values fill the square,
// measured by the larger coordinate. In both cases d = 1 is the edge, and a disc's quad corner, at
// d = 1.41, is discarded. The disc darkens towards its rim, down to 0.82.
const char* const kParticleFragment = SNIPDROP_SHARED_VARYINGS_FRAGMENT R"(
#define vColor vSlot0
#define vCorner vSlot2
#define vShape int(vFlat.x)
out vec4 fragColor;
void main() {
  float d = vShape == 0 ? length(vCorner) : max(abs(vCorner.x), abs(vCorner.y));
  float aa = 1.0 - smoothstep(1.0 - 2.0 * fwidth(d), 1.0, d);
  if (aa <= 0.0) discard;
  float shade = vShape == 0 ? 1.0 - 0.18 * d * d : 1.0;
  float alpha = vColor.a * aa;
  fragColor = vec4(vColor.rgb * shade * alpha, alpha) + sharedInputs();
}
)";

// The colour, the texture place and the shape go to every kind of quad; the second slot holds
// the outline's colour for texts and the place within the rectangle for the others.
#define SNIPDROP_OVERLAY_VERTEX(secondSlot)                                                                     \
  SNIPDROP_SHARED_VARYINGS_VERTEX                                                                               \
  "layout(location = 0) in vec2 aPosition;   // pixels, origin top-left\n"                                      \
  "layout(location = 1) in vec2 aUv;\n"                                                                         \
  "layout(location = 2) in vec4 aColor;\n"                                                                      \
  "layout(location = 3) in vec4 aOutline;\n"                                                                    \
  "layout(location = 5) in vec2 aLocal;      // pixels from the rectangle's centre\n"                           \
  "layout(location = 6) in vec4 aShape;      // half width, half height, corner radius, softness\n"             \
  "uniform vec2 uScreen;\n"                                                                                     \
  "void main() {\n"                                                                                             \
  "  vSlot0 = aColor;\n"                                                                                        \
  "  vSlot1 = " secondSlot ";\n"                                                                                \
  "  vSlot2 = aUv;\n"                                                                                           \
  "  vFlat = aShape;\n"                                                                                         \
  "  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);\n" \
  "}\n"

// For images and fills, to be paired with the fragment shaders that may read vLocal. Pixel
// positions are flipped in y for clip space: on an 800 x 600 screen, (400, 150) becomes (0, 0.5).
const char* const kOverlayVertex = SNIPDROP_OVERLAY_VERTEX("vec4(aLocal, spareSlot(1).zw)");
// For kOverlayTextFragment only: the second slot carries the outline's colour, which coverage()
// would misread as a position in the rectangle.
const char* const kOverlayTextVertex = SNIPDROP_OVERLAY_VERTEX("aOutline");

#undef SNIPDROP_OVERLAY_VERTEX

// Each kind of overlay quad has its own fragment shader: a software rasterizer runs every
// branch of a shader for every fragment, so one shader for all kinds would make a plain image
// pay for the rounded-rectangle distance too. Plain fills are the exception: they are few and
// small, and share the rounded fills' shader (one compile fewer at the first frame).
#define SNIPDROP_OVERLAY_INPUTS     \
  SNIPDROP_SHARED_VARYINGS_FRAGMENT \
  "#define vColor vSlot0\n"         \
  "#define vOutline vSlot1\n"       \
  "#define vLocal vSlot1.xy\n"      \
  "#define vUv vSlot2\n"            \
  "#define vShape vFlat\n"          \
  "uniform sampler2D uTexture;\n"   \
  "out vec4 fragColor;\n"

// Coverage of the rounded rectangle from its signed distance; the edge is faded over the
// softness, or over one pixel for a crisp but smooth outline.
#define SNIPDROP_OVERLAY_COVERAGE                                           \
  "float coverage() {\n"                                                    \
  "  vec2 q = abs(vLocal) - vShape.xy + vShape.z;\n"                        \
  "  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;\n" \
  "  float edge = max(vShape.w, 0.5);\n"                                    \
  "  return 1.0 - smoothstep(-edge, edge, d);\n"                            \
  "}\n"

// The texture is taken as straight alpha: the tint multiplies all four channels first, and colour
// is premultiplied only at the end.
const char* const kOverlayImageFragment = SNIPDROP_OVERLAY_INPUTS R"(
void main() {
  vec4 c = texture(uTexture, vUv) * vColor;
  fragColor = vec4(c.rgb * c.a, c.a) + sharedInputs();
}
)";

// The outline gets only what the fill leaves, so the summed alpha cannot pass 1. With t.r = 0.5,
// t.g = 1 and both colours opaque, fill and outline weigh 0.5 each and the pixel is fully covered.
const char* const kOverlayTextFragment = SNIPDROP_OVERLAY_INPUTS R"(
void main() {
  // Red is the glyph coverage, green the outline's; the fill sits over the outline.
  vec4 t = texture(uTexture, vUv);
  float fill = t.r * vColor.a;
  float outline = t.g * vOutline.a * (1.0 - fill);
  fragColor = vec4(vColor.rgb * fill + vOutline.rgb * outline, fill + outline) + sharedInputs();
}
)";

// Coverage has to scale alpha before the premultiplication, so that colour and alpha fade
// together. For half size (50, 20) and radius 8, the point (50, 0) gives q = (8, -12) and d = 0,
// which is half coverage. The fade runs from -edge to +edge, so the quad must reach beyond the
// rectangle by the softness or the outer half is cut off.
const char* const kOverlayShapedImageFragment = SNIPDROP_OVERLAY_INPUTS SNIPDROP_OVERLAY_COVERAGE R"(
void main() {
  vec4 c = texture(uTexture, vUv) * vColor;
  c.a *= coverage();
  fragColor = vec4(c.rgb * c.a, c.a) + sharedInputs();
}
)";

// Samples no texture, so what is bound to uTexture does not matter here. A radius of 0 reduces the
// distance to that of a plain rectangle.
const char* const kOverlayShapedFillFragment = SNIPDROP_OVERLAY_INPUTS SNIPDROP_OVERLAY_COVERAGE R"(
void main() {
  float a = vColor.a * coverage();
  fragColor = vec4(vColor.rgb * a, a) + sharedInputs();
}
)";

#undef SNIPDROP_OVERLAY_COVERAGE
#undef SNIPDROP_OVERLAY_INPUTS

}  // namespace engine::shaders
