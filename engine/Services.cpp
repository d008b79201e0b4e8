// The small services: log, random source, audio sources, image fill.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Log.h"
#include "engine/Media.h"
#include "engine/PortableMath.h"
#include "engine/Random.h"
#include "engine/Ui.h"

// Random draws share one engine, so the order of calls decides what a seed yields; log lines are
// counted even when not captured, and fill amounts stay within 0 to 1.
void Log::write(const std::string& line) {
  ++total_;
  if (capture_) lines_.push_back(line);
  if (sink) sink(line);
}

std::size_t Log::count(const std::string& line) const {
  std::size_t n = 0;
  for (const auto& l : lines_)
    if (l == line) ++n;
  return n;
}

namespace {

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::seed(std::uint64_t seed) {
  // splitmix64 spreads any seed, 0 included, over the four words.
  for (std::uint64_t& word : state_) {
    std::uint64_t z = (seed += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    word = z ^ (z >> 31);
  }
}

std::uint64_t Random::next() {
  const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

std::uint64_t Random::below(std::uint64_t bound) {
  if (bound == 0) return 0;
  // Draws past the last whole multiple of the bound are thrown back, so every value is as likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  for (;;) {
    const std::uint64_t draw = next();
    if (draw < limit) return draw % bound;
  }
}

int Random::rangeInt(int a, int b) {
  if (a >= b) return a;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(below(span)));
}

float Random::rangeFloat(float a, float b) {
  if (a == b) return a;
  if (a > b) std::swap(a, b);
  // Inclusive at both ends: draw on a grid of 2^24 steps that reaches b.
  double t = static_cast<double>(below((1u << 24) + 1)) / static_cast<double>(1u << 24);
  return static_cast<float>(a + (static_cast<double>(b) - a) * t);
}

glm::vec3 Random::onUnitSphere() {
  // A uniform height and a uniform turn about the axis cover the sphere evenly (Archimedes).
  const double z = 2.0 * (static_cast<double>(next() >> 11) * 0x1.0p-53) - 1.0;
  const double turn = 2.0 * portable::kPi * (static_cast<double>(next() >> 11) * 0x1.0p-53);
  const double ring = std::sqrt(std::max(0.0, 1.0 - z * z));
  const glm::vec3 v(static_cast<float>(ring * portable::cos(turn)),
                    static_cast<float>(ring * portable::sin(turn)), static_cast<float>(z));
  return v / glm::length(v);
}

glm::vec3 Random::insideUnitSphere() {
  for (;;) {
    glm::vec3 v(rangeFloat(-1.0f, 1.0f), rangeFloat(-1.0f, 1.0f), rangeFloat(-1.0f, 1.0f));
    if (glm::dot(v, v) <= 1.0f) return v;
  }
}

void AudioSource::play() {
  playing_ = true;
  ++playCount_;
}

void Image::setFillAmount(float amount) {
  // NaN fails both comparisons below and would be stored.
  if (std::isnan(amount)) amount = 0.0f;
  fillAmount_ = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
}
