/*
 * Polynomial curves that run from 0 to 1, where each in-out form joins two scaled halves meeting
 * at 0.5; t is not clamped.
 */
#include "utils/UtilsEase.h"

float UtilsEase::InQuad(float t) { return t * t; }
float UtilsEase::OutQuad(float t) { return t * (2 - t); }
float UtilsEase::InOutQuad(float t) { return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t; }

float UtilsEase::InCubic(float t) { return t * t * t; }
float UtilsEase::OutCubic(float t) {
  // u runs from -1 to 0, so its cube does too, and adding 1 lifts the curve to 0 to 1.
  const float u = t - 1;
  return u * u * u + 1;
}
float UtilsEase::InOutCubic(float t) { return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1; }

float UtilsEase::InQuart(float t) { return t * t * t * t; }
float UtilsEase::OutQuart(float t) {
  const float u = t - 1;
  // An even power is positive, hence subtracted here where the odd powers are added.
  return 1 - u * u * u * u;
}
float UtilsEase::InOutQuart(float t) {
  if (t < 0.5f) return 8 * t * t * t * t;
  const float u = t - 1;
  return 1 - 8 * u * u * u * u;
}

float UtilsEase::InQuint(float t) { return t * t * t * t * t; }
float UtilsEase::OutQuint(float t) {
  const float u = t - 1;
  return 1 + u * u * u * u * u;
}
float UtilsEase::InOutQuint(float t) {
  if (t < 0.5f) return 16 * t * t * t * t * t;
  const float u = t - 1;
  // At t = 0.75, u is -0.25 and the result is 0.984375.
  return 1 + 16 * u * u * u * u * u;
}
