#include "engine/PortableMath.h"

#include <cmath>
#include <limits>

// Only +, -, *, /, sqrt, floor, frexp, ldexp and fmod from here on: each is exact or correctly
// rounded by IEEE 754, so every platform gets the same bits.

namespace portable {

namespace {

constexpr double kHalfPi = kPi / 2.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// pi/2 in three pieces whose products with a whole k below 2^20 are exact.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624871116645580e-21;

// ln 2 in two pieces, the first with trailing zero bits.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kLn2 = 0.69314718055994530942;

// Taylor series on [-pi/4, pi/4]: the first term left out is below 1e-19 there.
double sinKernel(double r) {
  const double z = r * r;
  double sum = 1.0 / 355687428096000.0;  // 1/17!
  sum = sum * -z + 1.0 / 1307674368000.0;
  sum = sum * -z + 1.0 / 6227020800.0;
  sum = sum * -z + 1.0 / 39916800.0;
  sum = sum * -z + 1.0 / 362880.0;
  sum = sum * -z + 1.0 / 5040.0;
  sum = sum * -z + 1.0 / 120.0;
  sum = sum * -z + 1.0 / 6.0;
  return r - r * z * sum;
}

double cosKernel(double r) {
  const double z = r * r;
  double sum = 1.0 / 6402373705728000.0;  // 1/18!
  sum = sum * -z + 1.0 / 20922789888000.0;
  sum = sum * -z + 1.0 / 87178291200.0;
  sum = sum * -z + 1.0 / 479001600.0;
  sum = sum * -z + 1.0 / 3628800.0;
  sum = sum * -z + 1.0 / 40320.0;
  sum = sum * -z + 1.0 / 720.0;
  sum = sum * -z + 1.0 / 24.0;
  const double half = 0.5 * z;
  const double w = 1.0 - half;
  return w + (((1.0 - w) - half) + z * z * sum);
}

// x = r + q * pi/2 with |r| <= pi/4 (a little more far out); q in 0..3.
double reduce(double x, int& quarter) {
  if (std::fabs(x) > 1.0e6) x = std::fmod(x, 2.0 * kPi);  // exact; far-out angles only lose bits
  const double k = std::floor(x / kHalfPi + 0.5);
  const double r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
  const long long whole = static_cast<long long>(k);
  quarter = static_cast<int>(((whole % 4) + 4) % 4);
  return r;
}

// atan on [0, 1].
double atanUnit(double t) {
  constexpr double kTan15 = 0.26794919243112270647;  // tan(pi/12)
  constexpr double kRoot3 = 1.73205080756887729353;
  double offset = 0.0;
  if (t > kTan15) {
    t = (t * kRoot3 - 1.0) / (t + kRoot3);
    offset = kPi / 6.0;
  }
  const double z = t * t;
  double sum = 0.0;
  for (int n = 31; n >= 3; n -= 2) sum = sum * -z + 1.0 / n;
  return offset + (t - t * z * sum);
}

}  // namespace

double sin(double x) {
  if (!std::isfinite(x)) return kNaN;
  int quarter = 0;
  const double r = reduce(x, quarter);
  switch (quarter) {
    case 0:
      return sinKernel(r);
    case 1:
      return cosKernel(r);
    case 2:
      return -sinKernel(r);
    default:
      return -cosKernel(r);
  }
}

double cos(double x) {
  if (!std::isfinite(x)) return kNaN;
  int quarter = 0;
  const double r = reduce(x, quarter);
  switch (quarter) {
    case 0:
      return cosKernel(r);
    case 1:
      return -sinKernel(r);
    case 2:
      return -cosKernel(r);
    default:
      return sinKernel(r);
  }
}

double tan(double x) {
  if (!std::isfinite(x)) return kNaN;
  int quarter = 0;
  const double r = reduce(x, quarter);
  const double s = sinKernel(r), c = cosKernel(r);
  return (quarter % 2 == 0) ? s / c : -c / s;
}

double atan(double x) {
  if (std::isnan(x)) return x;
  const double a = std::fabs(x);
  const double result = a > 1.0 ? kHalfPi - atanUnit(1.0 / a) : atanUnit(a);
  return x < 0.0 ? -result : result;
}

double atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return kNaN;
  if (y == 0.0) {
    if (std::signbit(x)) return std::copysign(kPi, y);
    return y;  // keeps the sign of zero
  }
  if (x == 0.0) return std::copysign(kHalfPi, y);
  if (std::isinf(x)) {
    if (std::isinf(y)) return std::copysign(x > 0.0 ? kPi / 4.0 : 3.0 * kPi / 4.0, y);
    return std::copysign(x > 0.0 ? 0.0 : kPi, y);
  }
  if (std::isinf(y)) return std::copysign(kHalfPi, y);
  double angle = atan(std::fabs(y / x));
  if (x < 0.0) angle = kPi - angle;
  return std::copysign(angle, y);
}

double asin(double x) {
  if (std::isnan(x)) return x;
  x = std::fmax(-1.0, std::fmin(1.0, x));
  return atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double acos(double x) {
  if (std::isnan(x)) return x;
  x = std::fmax(-1.0, std::fmin(1.0, x));
  return atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double exp(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.782712893384) return kInf;
  if (x < -745.2) return 0.0;
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;
  // Taylor series: |r| <= 0.35, the first term left out is below 1e-20.
  double sum = 1.0;
  for (int n = 15; n >= 1; --n) sum = 1.0 + sum * r / n;
  return std::ldexp(sum, static_cast<int>(k));
}

double log(double x) {
  if (std::isnan(x) || x < 0.0) return kNaN;
  if (x == 0.0) return -kInf;
  if (std::isinf(x)) return x;
  int e = 0;
  double m = std::frexp(x, &e);  // [0.5, 1)
  if (m < 0.70710678118654752440) {
    m *= 2.0;
    e -= 1;
  }
  const double s = (m - 1.0) / (m + 1.0);  // |s| <= 0.172
  const double z = s * s;
  double sum = 0.0;
  for (int n = 23; n >= 3; n -= 2) sum = sum * z + 1.0 / n;
  const double logM = 2.0 * s + 2.0 * s * z * sum;
  return e * kLn2Hi + (e * kLn2Lo + logM);
}

double pow(double base, double exponent) {
  if (exponent == 0.0) return 1.0;
  if (std::isnan(base) || std::isnan(exponent)) return kNaN;
  const bool whole = std::floor(exponent) == exponent;
  if (base == 0.0) return exponent > 0.0 ? 0.0 : kInf;
  if (base < 0.0) {
    if (!whole) return kNaN;
    const double magnitude = pow(-base, exponent);
    return std::fmod(exponent, 2.0) != 0.0 ? -magnitude : magnitude;
  }
  // Small whole powers by multiplication: exact where the products are.
  if (whole && std::fabs(exponent) <= 64.0) {
    double result = 1.0, factor = base;
    for (long long n = static_cast<long long>(std::fabs(exponent)); n > 0; n >>= 1) {
      if (n & 1) result *= factor;
      factor *= factor;
    }
    return exponent < 0.0 ? 1.0 / result : result;
  }
  return exp(exponent * log(base));
}

}  // namespace portable
