// What the renderer keeps of objects between frames: ribbons behind missiles and planes, smoke
// out of explosions, flashes at the muzzle. Fed by hand with the tracked objects of each frame.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/Particles.h"
#include "app/render/Trails.h"

namespace {

using Kind = TrackedObject::Kind;

TrackedObject at(std::uint64_t id, Kind kind, glm::vec3 position, float scale = 1.0f) {
  return {id, kind, glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(scale))};
}

const EffectView kView{{0.0f, 60.0f, -20.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, nullptr};

}  // namespace

TEST(Trails, RibbonsFollowTheirObjectAndFadeOutAfterIt) {
  Trails trails;
  double now = 0.0;
  // A missile flies a second at 30 units a second; the ribbon keeps only its last stretch.
  for (int frame = 0; frame < 60; ++frame, now += 1.0 / 60.0)
    trails.update({at(7, Kind::Missile, {0.0f, 50.0f, 30.0f * static_cast<float>(now)})}, now);
  ASSERT_EQ(trails.count(), 1u);
  std::size_t held = trails.points();
  EXPECT_NEAR(static_cast<double>(held), Trails::kMissile.life * 60.0, 3.0);
  std::vector<EffectVertex> ribbon;
  trails.append(kView, now, ribbon);
  EXPECT_EQ(ribbon.size(), (held - 1) * 6);

  // Gone from the world: the ribbon stays and thins, then goes once its last point is old.
  trails.update({}, now + Trails::kMissile.life * 0.5);
  EXPECT_EQ(trails.count(), 1u);
  EXPECT_LT(trails.points(), held);
  trails.update({}, now + Trails::kMissile.life + 0.01);
  EXPECT_EQ(trails.count(), 0u);

  // The craft leaves one from each wing tip; a jump (a restart) starts them afresh, no streak.
  trails.update({at(9, Kind::Craft, {0.0f, 50.0f, 0.0f})}, 10.0);
  trails.update({at(9, Kind::Craft, {0.0f, 50.0f, 0.5f})}, 10.02);
  EXPECT_EQ(trails.count(), 2u);
  EXPECT_EQ(trails.points(), 4u);
  trails.update({at(9, Kind::Craft, {0.0f, -50.0f, 0.0f})}, 10.04);
  EXPECT_EQ(trails.points(), 2u);
}

TEST(Particles, AnExplosionMakesSmokeOnceThatOutlastsIt) {
  Particles particles;
  const TrackedObject blast = at(3, Kind::Explosion, {0.0f, 52.0f, 10.0f}, 3.0f);
  // Seen over many frames, it makes its smoke once.
  for (int frame = 0; frame < 30; ++frame) particles.update({blast}, frame / 60.0);
  std::size_t puffs = particles.smokePuffs();
  EXPECT_GE(puffs, 4u);
  // The smoke waits for the fireball to die down, then shows; it stays after the explosion goes.
  std::vector<EffectVertex> drawn;
  particles.append(kView, 0.0, drawn);
  EXPECT_TRUE(drawn.empty());
  particles.update({}, 1.0);
  EXPECT_EQ(particles.smokePuffs(), puffs);
  particles.append(kView, 1.0, drawn);
  EXPECT_EQ(drawn.size(), puffs * 6);
  for (const EffectVertex& v : drawn) {
    EXPECT_GT(v.colour.a, 0.0f) << "smoke hides what is behind it";
    EXPECT_LE(v.colour.r, v.colour.a + 1e-6f) << "premultiplied";
  }
  particles.update({}, 0.5 + Particles::kSmokeLife);
  EXPECT_EQ(particles.smokePuffs(), 0u);
}

TEST(Particles, ANewShotFlashesAtTheMuzzleOfThePlaneThatFiredForAFewFrames) {
  Particles particles;
  TrackedObject craft = at(1, Kind::Craft, {0.0f, 50.0f, 0.0f});
  particles.update({craft}, 0.0);
  EXPECT_EQ(particles.flashes(), 0u);
  // The missile appears just ahead of the craft.
  particles.update({craft, at(2, Kind::Missile, {0.0f, 50.0f, 1.5f})}, 1.0 / 60.0);
  ASSERT_EQ(particles.flashes(), 1u);
  // The craft flies on 0.4 units a frame; the flash stays at its nose, not behind it.
  craft.model[3].z = 0.4f;
  particles.update({craft, at(2, Kind::Missile, {0.0f, 50.0f, 3.0f})}, 2.0 / 60.0);
  std::vector<EffectVertex> drawn;
  particles.append(kView, 2.0 / 60.0, drawn);
  ASSERT_EQ(drawn.size(), 6u);
  glm::vec3 centre(0.0f);
  for (const EffectVertex& v : drawn) {
    centre += v.position / 6.0f;
    EXPECT_EQ(v.colour.a, 0.0f) << "a flash only adds light";
  }
  EXPECT_NEAR(centre.z, 0.4f + 1.5f - 0.4f, 0.05f);
  // The same missile never flashes again, and the flash is over within a few frames.
  int frames = 2;
  while (particles.flashes() > 0 && frames < 30) {
    ++frames;
    particles.update({craft, at(2, Kind::Missile, {0.0f, 50.0f, 3.0f})}, frames / 60.0);
  }
  EXPECT_LE(frames - 1, 6);
  EXPECT_EQ(particles.flashes(), 0u);
}

TEST(Particles, FiresSmokeWhileTheyBurnAndStopWhenTheyGo) {
  Particles particles;
  const TrackedObject fire = at(5, Kind::Fire, {0.0f, 46.0f, 0.0f}, 1.5f);
  double now = 0.0;
  for (int frame = 0; frame < 180; ++frame, now += 1.0 / 60.0) particles.update({fire}, now);
  // About one puff per interval over three seconds, the oldest already gone.
  EXPECT_GE(particles.smokePuffs(), 5u);
  EXPECT_LE(particles.smokePuffs(), static_cast<std::size_t>(3.0 / Particles::kFireInterval) + 1);
  // Many fires share a budget, so explosions still have room for their smoke.
  std::vector<TrackedObject> field;
  for (std::uint64_t id = 10; id < 110; ++id) field.push_back(at(id, Kind::Fire, {0.0f, 46.0f, 1.0f * id}));
  for (int frame = 0; frame < 120; ++frame, now += 1.0 / 60.0) particles.update(field, now);
  EXPECT_LE(particles.smokePuffs(), Particles::kMostFirePuffs);
  particles.update({at(200, Kind::Explosion, {0.0f, 52.0f, 0.0f}, 3.0f)}, now);
  EXPECT_GT(particles.smokePuffs(), Particles::kMostFirePuffs);
  // Put out: no new smoke, and what there is clears.
  particles.update({}, now + 5.0);
  EXPECT_EQ(particles.smokePuffs(), 0u);
}
