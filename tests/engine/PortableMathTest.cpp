/*
 * Checks the portable math functions against the C library, and the Random generator for its
 * ranges, spread and repeatability. The sweep feeds the same seeded inputs to both versions of a
 * function, while edge cases such as infinities, signed zeros and overflow are listed by hand. The
 * Random tests use fixed seeds too, so a failing draw comes up again on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/PortableMath.h"
#include "engine/Random.h"

namespace {

// Within this many units of the last place of a double of the C library's answer.
void expectClose(double ours, double reference, const char* name, double at) {
  // The floor keeps the division defined when the reference is 0. The limit of 8e-16 is about 3.6
  // times the double epsilon of 2.2e-16.
  const double scale = std::max(std::fabs(reference), 1e-300);
  EXPECT_LE(std::fabs(ours - reference) / scale, 8e-16)
      << name << "(" << at << ") = " << ours << ", not " << reference;
}

}  // namespace

TEST(PortableMath, AgreesWithTheLibraryOverTheRangesThePlayMeets) {
  struct Case {
    const char* name;
    double (*ours)(double);
    double (*reference)(double);
    double from, to;
  };
  const Case cases[] = {
      {"sin", portable::sin, std::sin, -2000.0, 2000.0}, {"cos", portable::cos, std::cos, -2000.0, 2000.0},
      {"tan", portable::tan, std::tan, -1.5, 1.5},       {"atan", portable::atan, std::atan, -50.0, 50.0},
      {"asin", portable::asin, std::asin, -1.0, 1.0},    {"acos", portable::acos, std::acos, -1.0, 1.0},
      {"exp", portable::exp, std::exp, -700.0, 700.0},   {"log", portable::log, std::log, 1e-300, 1e300},
  };
  for (const Case& c : cases) {
    Random random(11);
    for (int i = 0; i < 20000; ++i) {
      // Shifting a 64-bit draw down by 11 leaves 53 bits, which a double holds exactly, so the
      // factor lies in [0, 1).
      double x = c.from + (c.to - c.from) * (static_cast<double>(random.next() >> 11) * 0x1.0p-53);
      // Only log starts above zero. Uniform draws up to 1e300 would almost never be small, so its
      // inputs step evenly in the exponent instead: i = 10000 gives about 1.
      if (c.from > 0.0) x = std::exp(std::log(c.from) + (std::log(c.to) - std::log(c.from)) * (i / 20000.0));
      const double reference = c.reference(x);
      // Near a zero of the function the relative error means little: compare absolutely there.
      if (std::fabs(reference) < 1e-8)
        EXPECT_NEAR(c.ours(x), reference, 1e-15) << c.name << "(" << x << ")";
      else
        expectClose(c.ours(x), reference, c.name, x);
    }
  }
}

TEST(PortableMath, Atan2KeepsTheQuadrantsAndTheEdgeCases) {
  const double inf = std::numeric_limits<double>::infinity();
  // Each pair is {y, x}. The sign of a zero y picks the side: (0.0, -1) gives pi and (-0.0, -1)
  // gives -pi. For {1e-300, 1e300} the quotient underflows to 0.
  const double pairs[][2] = {{1, 1},     {1, -1},      {-1, -1}, {-1, 1},         {0.0, -1}, {-0.0, -1},
                             {0.0, 1},   {-0.0, 1},    {3, 0.0}, {-3, 0.0},       {1, inf},  {1, -inf},
                             {inf, inf}, {-inf, -inf}, {inf, 2}, {1e-300, 1e300}, {5, -1e-9}};
  for (const auto& p : pairs) {
    const double ours = portable::atan2(p[0], p[1]), reference = std::atan2(p[0], p[1]);
    EXPECT_NEAR(ours, reference, 1e-15) << "atan2(" << p[0] << ", " << p[1] << ")";
    // 0.0 and -0.0 pass the comparison above as equal, so the sign bit is checked by itself.
    EXPECT_EQ(std::signbit(ours), std::signbit(reference)) << "atan2(" << p[0] << ", " << p[1] << ")";
  }
  EXPECT_TRUE(std::isnan(portable::atan2(std::nan(""), 1.0)));
  EXPECT_TRUE(std::isnan(portable::sin(inf)));
  EXPECT_TRUE(std::isnan(portable::log(-1.0)));
  EXPECT_EQ(portable::log(0.0), -inf);
  EXPECT_EQ(portable::exp(1000.0), inf);
  EXPECT_EQ(portable::exp(-1000.0), 0.0);
}

TEST(PortableMath, PowersAreExactForSmallWholeExponentsAndCloseOtherwise) {
  EXPECT_EQ(portable::pow(1.5, 3.0), 3.375);
  EXPECT_EQ(portable::pow(2.0, -2.0), 0.25);
  EXPECT_EQ(portable::pow(-2.0, 3.0), -8.0);
  EXPECT_EQ(portable::pow(0.0, 2.0), 0.0);
  EXPECT_EQ(portable::pow(7.0, 0.0), 1.0);
  EXPECT_TRUE(std::isnan(portable::pow(-2.0, 0.5)));
  // exp(y log x) carries the logarithm's rounding times y.
  EXPECT_NEAR(portable::pow(1.2, 0.37), std::pow(1.2, 0.37), 4e-15);
  EXPECT_NEAR(portable::pow(10.0, 2.5) / std::pow(10.0, 2.5), 1.0, 4e-15);
  EXPECT_EQ(portable::pow(1.2f, 5.0f), std::pow(1.2f, 5.0f));
}

TEST(RandomSource, DrawsStayInTheirRangesAndWholeOnesReachBothEnds) {
  Random random(5);
  // The upper bound of rangeInt is exclusive, so the ends of (-3, 4) are -3 and 3.
  bool lowInt = false, highInt = false;
  for (int i = 0; i < 200000; ++i) {
    const float f = random.rangeFloat(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    const int n = random.rangeInt(-3, 4);
    ASSERT_GE(n, -3);
    ASSERT_LT(n, 4);
    lowInt = lowInt || n == -3;
    highInt = highInt || n == 3;
  }
  EXPECT_TRUE(lowInt && highInt);
  // An empty or reversed range returns its first argument.
  EXPECT_EQ(random.rangeInt(4, 4), 4);
  EXPECT_EQ(random.rangeInt(5, 2), 5);
  EXPECT_EQ(random.rangeFloat(2.5f, 2.5f), 2.5f);
}

TEST(RandomSource, PointsOnTheSphereAreUnitAndEvenlySpread) {
  Random random(9);
  glm::dvec3 sum(0.0);
  int above = 0, eastHalf = 0;
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    const glm::vec3 v = random.onUnitSphere();
    ASSERT_NEAR(glm::length(v), 1.0f, 1e-6f);
    sum += glm::dvec3(v);
    above += v.y > 0.5f;  // the cap above y = 0.5 holds a quarter of the surface
    eastHalf += v.x > 0.0f;
    const glm::vec3 inside = random.insideUnitSphere();
    ASSERT_LE(glm::dot(inside, inside), 1.0f);
  }
  // The mean of 100000 independent unit vectors is typically about 0.003 long, so 0.01 leaves room
  // for chance.
  EXPECT_LT(glm::length(sum / double(n)), 0.01);
  EXPECT_NEAR(above / double(n), 0.25, 0.01);
  EXPECT_NEAR(eastHalf / double(n), 0.5, 0.01);
}

TEST(RandomSource, TheSameSeedOrStateGivesTheSameDraws) {
  Random a(42), b(42), c(43);
  EXPECT_EQ(a.next(), b.next());
  EXPECT_NE(a.next(), c.next());
  Random copy(0);
  // By now a has drawn twice, so the state must carry the position in the sequence and not just
  // the seed.
  copy.setState(a.state());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(copy.rangeInt(0, 1000), a.rangeInt(0, 1000));
}
