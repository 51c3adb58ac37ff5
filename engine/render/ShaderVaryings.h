#pragma once

// The varyings that every program but the backdrop's passes from its vertex to its fragment
// shader: the start of their sources, "#version" line included.
//
// A software rasterizer (llvmpipe) compiles a piece of triangle set-up code for each layout of
// fragment shader inputs that it meets (their number, their slots, their interpolation and the
// components read), in every GL context, at the first draw: 3 to 6 ms each, and never from its
// shader cache. With a layout per program, the first frame paid for eight of them. So the
// programs share one layout: two smooth vec4s, a smooth vec2 and a flat vec4, in which each
// program keeps its own values under names it #defines; and every fragment shader adds
// sharedInputs(), a product with a uniform left at 0, so that no component goes unread (the
// linker drops an input that no code reads, and the layout would differ again). Every vertex
// shader writes every slot, the parts it does not use with spareSlot(), 0 but worked out per
// vertex: the linker would drop a slot written with a constant or a uniform (it moves the value
// into the fragment shader), make one flat, or merge two written with the same value. The
// product is 0 for finite values only.
//
// The spare slots cost llvmpipe about 3% more instructions per home-screen frame (interpolation,
// and the bigger set-up run per triangle); the first frame comes about 25 ms sooner, and the
// first particle, decal or image in play no longer stalls a frame by a set-up compile. The
// backdrop keeps its own, smaller layout: it has more fragments than all other passes together,
// and interpolating the spare slots would cost it more every frame than its one set-up once.
#define SNIPDROP_SHARED_VARYINGS_VERTEX \
  "#version 330 core\n"                 \
  "out vec4 vSlot0;\n"                  \
  "out vec4 vSlot1;\n"                  \
  "out vec2 vSlot2;\n"                  \
  "flat out vec4 vFlat;\n"              \
  "uniform vec4 uSpareSlots[4];\n"      \
  "vec4 spareSlot(int i) { return uSpareSlots[i] * float(gl_VertexID); }\n"

#define SNIPDROP_SHARED_VARYINGS_FRAGMENT                                                            \
  "#version 330 core\n"                                                                              \
  "in vec4 vSlot0;\n"                                                                                \
  "in vec4 vSlot1;\n"                                                                                \
  "in vec2 vSlot2;\n"                                                                                \
  "flat in vec4 vFlat;\n"                                                                            \
  "uniform float uUnreadInputs;\n"                                                                   \
  "vec4 sharedInputs() {\n"                                                                          \
  "  return uUnreadInputs * (vSlot0 + vSlot1 + vFlat + vec4(vSlot2, float(gl_FrontFacing), 0.0));\n" \
  "}\n"
