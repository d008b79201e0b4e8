#pragma once
// Sines, arc tangents, exponentials and logarithms of our own, built from additions,
// multiplications, divisions and square roots only. Those are exact to the last bit on every
// platform, and the C libraries' transcendental functions are not: the desktop and the browser
// would part after a few seconds of play. Every simulation path uses these, never std::sin and
// friends (the PortableMath test reads the game's folders for that).
//
// Accuracy: within a few units in the last place of a double, so the float forms are
// correctly rounded nearly always. Angles are in radians.

namespace portable {

inline constexpr double kPi = 3.14159265358979323846;

double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);
double atan2(double y, double x);
double asin(double x);  // x clamped to [-1, 1]
double acos(double x);  // x clamped to [-1, 1]
double exp(double x);
double log(double x);  // x <= 0: -infinity for 0, NaN below
double pow(double base, double exponent);

inline float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
inline float tan(float x) { return static_cast<float>(tan(static_cast<double>(x))); }
inline float atan(float x) { return static_cast<float>(atan(static_cast<double>(x))); }
inline float atan2(float y, float x) {
  return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float asin(float x) { return static_cast<float>(asin(static_cast<double>(x))); }
inline float acos(float x) { return static_cast<float>(acos(static_cast<double>(x))); }
inline float exp(float x) { return static_cast<float>(exp(static_cast<double>(x))); }
inline float log(float x) { return static_cast<float>(log(static_cast<double>(x))); }
inline float pow(float base, float exponent) {
  return static_cast<float>(pow(static_cast<double>(base), static_cast<double>(exponent)));
}

}  // namespace portable
