// The small services: log, random source, audio sources, image fill.

#include <cmath>

#include "engine/Log.h"
#include "engine/Media.h"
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

int Random::rangeInt(int a, int b) {
  // Returns before b - 1 could overflow at the lowest int, and uses up no draw.
  if (a >= b) return a;
  std::uniform_int_distribution<int> pick(a, b - 1);
  return pick(engine_);
}

float Random::rangeFloat(float a, float b) {
  if (a == b) return a;
  if (a > b) std::swap(a, b);
  // Inclusive at both ends: draw on a grid of 2^24 steps that reaches b.
  std::uniform_int_distribution<std::uint32_t> pick(0, 1u << 24);
  double t = static_cast<double>(pick(engine_)) / static_cast<double>(1u << 24);
  // In double, b - a cannot overflow; a pick of 2^23 between 2 and 6 gives t = 0.5, so 4.
  return static_cast<float>(a + (static_cast<double>(b) - a) * t);
}

glm::vec3 Random::onUnitSphere() {
  std::normal_distribution<float> normal(0.0f, 1.0f);
  for (;;) {
    glm::vec3 v(normal(engine_), normal(engine_), normal(engine_));
    float length = glm::length(v);
    if (length > 1e-6f) return v / length;
  }
}

glm::vec3 Random::insideUnitSphere() {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (;;) {
    glm::vec3 v(unit(engine_), unit(engine_), unit(engine_));
    // Cube corners are redrawn, about 48% of tries, which keeps the density even.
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
