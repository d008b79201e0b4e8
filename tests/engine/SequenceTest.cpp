/*
 * Checks when coroutine sequences of a Behaviour begin, wait, resume and end. Each test builds a
 * world with a component whose onStart starts a sequence, advances the frames, then reads what the
 * sequence recorded. The sequence begins in the first frame after build, so that frame counts as
 * the start and not as part of a wait.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"

namespace {

class Timeline : public Behaviour {
 public:
  std::vector<std::string> marks;
  void onStart() override {
    startSequence(timed(5.0));
    marks.push_back("after start call");
  }
  Sequence timed(double seconds) {
    marks.push_back("first step");
    co_await waitSeconds(seconds);
    marks.push_back("after wait");
    co_await nextFrame();
    marks.push_back("after frame");
  }
};

class FrameCounter : public Behaviour {
 public:
  int resumed = 0;
  void onStart() override { startSequence(count()); }
  // The loop has no exit of its own, so the sequence ends only when its object goes.
  Sequence count() {
    for (;;) {
      co_await nextFrame();
      ++resumed;
    }
  }
};

TEST(Sequences, TheFirstStepRunsInsideTheStartingCall) {
  TestWorld t;
  Timeline* timeline = nullptr;
  t.build([&](World& w) { timeline = &w.createObject("T").addComponent<Timeline>(); });
  t.frame();
  EXPECT_EQ(timeline->marks, (std::vector<std::string>{"first step", "after start call"}));
}

TEST(Sequences, WaitsCountScaledTimeAndStandStillAtTimeScaleZero) {
  TestWorld t;
  Timeline* timeline = nullptr;
  t.build([&](World& w) { timeline = &w.createObject("T").addComponent<Timeline>(); });
  t.frames(300);  // the wait began in the first frame: 4.98 s of it have passed
  EXPECT_EQ(timeline->marks.size(), 2u);
  t.world().clock().timeScale = 0.0f;
  t.frames(600);
  EXPECT_EQ(timeline->marks.size(), 2u) << "scaled waits stand still";
  t.world().clock().timeScale = 1.0f;
  t.frame();  // 5.0 s after it began
  ASSERT_EQ(timeline->marks.size(), 3u);
  EXPECT_EQ(timeline->marks[2], "after wait");
  t.world().clock().timeScale = 0.0f;
  t.frame();
  EXPECT_EQ(timeline->marks.size(), 4u) << "one-frame waits resume whatever the time scale";
}

TEST(Sequences, OneFrameWaitsResumeEveryFrameAndEndWithTheirObject) {
  TestWorld t;
  FrameCounter* counter = nullptr;
  SceneObject* holder = nullptr;
  t.build([&](World& w) {
    holder = &w.createObject("C");
    counter = &holder->addComponent<FrameCounter>();
  });
  t.world().clock().timeScale = 0.0f;
  t.frames(5);
  // Five frames give four resumes, because the first one runs onStart up to the first co_await.
  EXPECT_EQ(counter->resumed, 4);
  t.world().destroy(*holder);
  t.frames(3);
  // The world is asked, since counter belonged to the destroyed object and must not be read here.
  EXPECT_EQ(t.world().runningSequences(), 0u);
}

}  // namespace
