/*
 * Each setter copies the current offset, replaces one component and writes the whole vector back,
 * so the other component survives.
 */
#include "utils/PgRectTransformExtensions.h"

#include "utils/PgVectorExtensions.h"

void PgRectTransformExtensions::SetLeft(engine::RectTransform& that, float value) {
  that.setOffsetMin(PgVectorExtensions::SetX(that.offsetMin(), value));
}

void PgRectTransformExtensions::SetBottom(engine::RectTransform& that, float value) {
  that.setOffsetMin(PgVectorExtensions::SetY(that.offsetMin(), value));
}

void PgRectTransformExtensions::SetRight(engine::RectTransform& that, float value) {
  // Offsets grow rightwards, so a distance of 10 in from the right is stored as -10.
  that.setOffsetMax(PgVectorExtensions::SetX(that.offsetMax(), -value));
}

void PgRectTransformExtensions::SetTop(engine::RectTransform& that, float value) {
  that.setOffsetMax(PgVectorExtensions::SetY(that.offsetMax(), -value));
}
