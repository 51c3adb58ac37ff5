#include "utils/PgFloatExtensions.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// "00" formatting: at least two digits, the sign in front of them.
std::string twoDigits(long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%02lld", v < 0 ? "-" : "", v < 0 ? -v : v);
  return buf;
}

}  // namespace

std::string PgFloatExtensions::ToStringTime(float that) {
  // Truncating a NaN or an out-of-range value is undefined; pin them to something printable.
  long long s = 0;
  if (std::isfinite(that)) {
    const double t = std::trunc(static_cast<double>(that));
    s = t >= double(INT_MAX) ? INT_MAX : t <= double(INT_MIN) ? INT_MIN : static_cast<long long>(t);
  }
  return twoDigits(s / 60) + ":" + twoDigits(s % 60);
}
