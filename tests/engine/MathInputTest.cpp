/*
 * Checks the math helpers, the transform pose rules, the seeded random source and the input state
 * against worked values. Math and random cases call the code directly. The look-at, parenting and
 * input cases build a TestWorld first; input cases feed keys or axes, run a frame and then read
 * the state.
 */
#include <gtest/gtest.h>

#include <array>

#include "TestWorld.h"
#include "engine/PortableMath.h"

namespace {

void expectNear(glm::vec3 a, glm::vec3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Math, NormalizeSafeGivesZeroForTinyVectors) {
  // The short vector must give exact zero, so this compares without a tolerance. {0, 3, 4} has
  // length 5 and becomes {0, 0.6, 0.8}.
  EXPECT_EQ(math::normalizeSafe({0.00001f, 0, 0}), glm::vec3(0.0f));
  expectNear(math::normalizeSafe({0, 3, 4}), {0, 0.6f, 0.8f});
}

TEST(Math, PositiveTurnAboutUpTurnsTheNoseRight) {
  expectNear(math::angleAxis(90, math::kUp) * math::kForward, {1, 0, 0});
}

TEST(Math, FromToRotationCases) {
  expectNear(math::fromToRotation({0, 1, 0}, {1, 0, 0}) * glm::vec3(0, 1, 0), {1, 0, 0});
  // Opposite directions have a zero cross product and no single turning axis. The test therefore
  // accepts any axis, as long as the turn lands on -Y and the quaternion has unit length.
  glm::quat half = math::fromToRotation({0, 1, 0}, {0, -1, 0});
  expectNear(half * glm::vec3(0, 1, 0), {0, -1, 0});
  EXPECT_NEAR(std::fabs(glm::length(half)), 1.0f, 1e-5);
  // A zero vector has no direction to turn from, so the answer is exactly the identity.
  glm::quat none = math::fromToRotation({0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(none, math::kIdentity);
}

TEST(Math, EulerAnglesApplyZThenXThenY) {
  // Z 90 takes +X to +Y; then X 90 takes +Y to +Z; then Y 90 takes +Z to +X.
  expectNear(math::euler(90, 90, 90) * glm::vec3(1, 0, 0), {1, 0, 0});
  expectNear(math::euler(0, 0, 90) * glm::vec3(1, 0, 0), {0, 1, 0});
  glm::vec3 back = math::eulerAngles(math::euler(30, 200, 10));
  expectNear(back, {30, 200, 10}, 1e-3f);
  // Angles come back from 0 upwards within a full turn: -90 reads as 270, while 200 above stays
  // 200.
  glm::vec3 wrapped = math::eulerAngles(math::euler(0, -90, 0));
  expectNear(wrapped, {0, 270, 0}, 1e-3f);
}

TEST(Math, SlerpTakesTheShortestPathAndClamps) {
  // Negating a quaternion keeps its rotation but makes the dot product with a negative, so slerp
  // must flip it. Halfway from 10 to 50 degrees is then 30, and a factor of 7 clamps to 1 and
  // gives 50.
  glm::quat a = math::angleAxis(10, math::kUp), b = -math::angleAxis(50, math::kUp);
  glm::quat mid = math::slerp(a, b, 0.5f);
  expectNear(mid * math::kForward, math::angleAxis(30, math::kUp) * math::kForward);
  expectNear(math::slerp(a, b, 7.0f) * math::kForward, math::angleAxis(50, math::kUp) * math::kForward);
  EXPECT_FLOAT_EQ(math::lerp(0.0f, 10.0f, 2.0f), 10.0f);
  EXPECT_FLOAT_EQ(math::moveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  expectNear(math::moveTowards({0, 0, 0}, {0, 0, 1}, 5.0f), {0, 0, 1});
}

// Bodies are righted with the whole way of a slerp every step: it must be the general slerp's
// (GLM's formula on our own sine) to the last bit, near the start, far from it and across the long
// way round.
TEST(Math, TheWholeWayOfASlerpIsTheGeneralFormulasToTheBit) {
  auto general = [](glm::quat x, glm::quat z) {
    float cosTheta = glm::dot(x, z);
    // Near-equal rotations return early, because sin(angle) below would be almost zero.
    if (cosTheta > 1.0f - glm::epsilon<float>()) return z;
    float angle = portable::acos(cosTheta);
    return (portable::sin(0.0f * angle) * x + portable::sin(1.0f * angle) * z) / portable::sin(angle);
  };
  Random random(3);
  auto bits = [](glm::quat q) { return std::array<float, 4>{q.w, q.x, q.y, q.z}; };
  for (int i = 0; i < 20000; ++i) {
    glm::quat a = math::angleAxis(random.rangeFloat(-180, 180), random.onUnitSphere());
    // A third of the pairs lie within 0.01 degrees of each other, which exercises the early
    // return; the others span up to a full turn either way.
    float apart = i % 3 == 0 ? random.rangeFloat(-0.01f, 0.01f) : random.rangeFloat(-360, 360);
    glm::quat b = math::angleAxis(apart, random.onUnitSphere()) * a;
    if (i % 2) b = -b;
    glm::quat shortest = glm::dot(a, b) < 0.0f ? -b : b;
    ASSERT_EQ(bits(math::slerp(a, b, 1.0f)), bits(glm::normalize(general(a, shortest)))) << i;
  }
}

TEST(Math, LookAtTurnsForwardOntoThePointAndKeepsRotationWhenUndefined) {
  TestWorld t;
  SceneObject* o = nullptr;
  t.build([&](World& w) { o = &w.createObject("O"); });
  o->transform().lookAt({10, 0, 0});
  expectNear(o->transform().forward(), {1, 0, 0});
  expectNear(o->transform().up(), {0, 1, 0});
  glm::quat before = o->transform().rotation();
  o->transform().lookAt({0, 5, 0});  // straight up: parallel to the hint
  EXPECT_EQ(o->transform().rotation(), before);
  o->transform().lookAt(o->transform().position());
  EXPECT_EQ(o->transform().rotation(), before);
}

TEST(Transform, ParentingKeepsTheWorldPoseWhenAsked) {
  TestWorld t;
  SceneObject *parent = nullptr, *child = nullptr;
  t.build([&](World& w) {
    parent = &w.createObject("P");
    parent->transform().localPosition = {10, 0, 0};
    parent->transform().localRotation = math::angleAxis(90, math::kUp);
    parent->transform().localScale = glm::vec3(2.0f);
    child = &w.createObject("C");
    child->transform().localPosition = {0, 0, 4};
  });
  child->transform().setParent(&parent->transform());
  expectNear(child->transform().position(), {0, 0, 4});
  // World offset {-10, 0, 4}, turned back by 90 degrees, is {-4, 0, -10}; dividing by the parent's
  // scale of 2 gives {-2, 0, -5}.
  expectNear(child->transform().localPosition, {-2, 0, -5});
  expectNear(child->transform().lossyScale(), {1, 1, 1});
}

TEST(Random, RangesFollowTheirEnds) {
  Random random(7);
  bool sawA = false;
  for (int i = 0; i < 1000; ++i) {
    // The upper end is excluded, so 3, 4 and 5 are possible. Equal ends return that value.
    int v = random.rangeInt(3, 6);
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 6);
    sawA = sawA || v == 3;
  }
  EXPECT_TRUE(sawA);
  EXPECT_EQ(random.rangeInt(4, 4), 4);
  EXPECT_FLOAT_EQ(random.rangeFloat(2.5f, 2.5f), 2.5f);
  for (int i = 0; i < 100; ++i) EXPECT_NEAR(glm::length(random.onUnitSphere()), 1.0f, 1e-5);
}

TEST(Input, KeysReportDownOnlyInTheirFirstFrame) {
  TestWorld t;
  t.press(Key::Space);
  t.frame();
  EXPECT_TRUE(t->input().getKeyDown(Key::Space));
  EXPECT_TRUE(t->input().anyKeyDown());
  t.frame();
  EXPECT_FALSE(t->input().getKeyDown(Key::Space));
  EXPECT_TRUE(t->input().getKey(Key::Space));
  t.release(Key::Space);
  t.frame();
  EXPECT_TRUE(t->input().getKeyUp(Key::Space));
  EXPECT_FALSE(t->input().getKey(Key::Space));
}

TEST(Input, SmoothedAxesMoveAtThreeUnitsASecondAndSnapOnReversal) {
  TestWorld t;
  t.press(Key::D);
  t.frames(10, 0.02f);  // 0.2 s
  EXPECT_FLOAT_EQ(t->input().getAxisRaw("Horizontal"), 1.0f);
  // 3 units a second for 0.2 s gives 0.6.
  EXPECT_NEAR(t->input().getAxis("Horizontal"), 0.6f, 1e-4);
  EXPECT_NEAR(t->input().getAxis("Horizontal1"), 0.6f, 1e-4);
  EXPECT_FLOAT_EQ(t->input().getAxis("Horizontal2"), 0.0f);
  t.release(Key::D);
  t.press(Key::Left);
  t.frame(0.02f);
  // Reversal drops the 0.6 to zero before the step of 3 * 0.02 is taken. Without the snap the axis
  // would read 0.54.
  EXPECT_NEAR(t->input().getAxis("Horizontal"), -0.06f, 1e-4) << "snaps through zero";
  t.release(Key::Left);
  t.frames(100, 0.02f);
  EXPECT_FLOAT_EQ(t->input().getAxis("Horizontal"), 0.0f);
  t.axis("Vertical", 0.7f);
  t.frame();
  EXPECT_FLOAT_EQ(t->input().getAxisRaw("Vertical"), 0.7f);
  t.axis("Vertical", 0.1f);  // inside the dead zone
  t.frame();
  EXPECT_FLOAT_EQ(t->input().getAxisRaw("Vertical"), 0.0f);
}

}  // namespace
