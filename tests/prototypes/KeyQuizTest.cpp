#include <gtest/gtest.h>

#include <map>

#include "prototypes/KeyQuiz.h"
#include "support/TestWorld.h"

namespace {

const std::vector<std::string> kKeys = {"a", "d", "e", "i", "j", "k", "l", "o", "u", "w"};

Key keyOf(const std::string& name) { return *keyFromName(name); }

// The player with the quiz controller and its five slots, and a zone away from the player.
template <class Controller>
struct QuizScene {
  TestWorld t{"Prototype", 6};
  Controller* quiz = nullptr;
  std::vector<SceneObject*> slots;
  SceneObject* zone = nullptr;
  SceneObject* done = nullptr;

  explicit QuizScene(const std::string& zoneTag = "ActionZone") {
    t.log().setCapture(true);
    t.build([&](World& w) {
      auto& ui = t.canvas();
      for (const char* name : {"First", "Second", "Third", "Fourth", "Fifth"}) {
        slots.push_back(&w.createObject(name, &ui.transform()));
        slots.back()->addComponent<RectTransform>();
        slots.back()->addComponent<Image>();
      }
      auto& player = w.createObject("Player");
      player.setTag("Player");
      player.addComponent<RigidBody>();
      player.addComponent<SphereCollider>().radius = 1.0f;
      quiz = &player.addComponent<Controller>();
      quiz->firstSlot = *slots[0]->getComponent<Image>();
      quiz->secondSlot = *slots[1]->getComponent<Image>();
      quiz->thirdSlot = *slots[2]->getComponent<Image>();
      quiz->fourthSlot = *slots[3]->getComponent<Image>();
      quiz->fifthSlot = *slots[4]->getComponent<Image>();
      std::string* pictures[] = {&quiz->aKey, &quiz->dKey, &quiz->eKey, &quiz->iKey, &quiz->jKey,
                                 &quiz->kKey, &quiz->lKey, &quiz->oKey, &quiz->uKey, &quiz->wKey};
      for (std::size_t i = 0; i < kKeys.size(); ++i) *pictures[i] = "key_" + kKeys[i];
      done = &w.createObject("Done", &ui.transform());
      quiz->doneSign = *done;
      zone = &w.createObject("Zone");
      zone->setTag(zoneTag);
      auto& volume = zone->addComponent<SphereCollider>();
      volume.radius = 2.0f;
      volume.isTrigger = true;
      zone->transform().setPosition({100.0f, 0.0f, 0.0f});
    });
    t.frame(0.03f);
  }

  // The five keys the next sequence will draw, read from a copy of the world's random source.
  std::vector<std::string> nextDraw() {
    Random peek = t->random();
    std::vector<std::string> draw;
    for (int i = 0; i < 5; ++i) draw.push_back(kKeys[static_cast<std::size_t>(peek.rangeInt(0, 10))]);
    return draw;
  }

  // One frame in which the player flies into the zone, with a key going down or none.
  std::vector<std::string> enter(Key key = Key::None) {
    zone->transform().setPosition({0.0f, 0.0f, 0.0f});
    return frameWith(key);
  }
  void leave() {
    zone->transform().setPosition({100.0f, 0.0f, 0.0f});
    t.frame(0.03f);
  }

  // Lines logged in one frame in which this key went down (then it is let go).
  std::vector<std::string> frameWith(Key key = Key::None) {
    t.log().clear();
    if (key != Key::None) t.press(key);
    t.frame(0.03f);
    if (key != Key::None) t.release(key);
    return t.log().lines();
  }

  std::vector<std::string> slotPictures() const {
    std::vector<std::string> pictures;
    for (SceneObject* slot : slots) pictures.push_back(slot->getComponent<Image>()->texture);
    return pictures;
  }
  bool lit(std::size_t slot) const { return slots[slot]->getComponent<Image>()->colour.r < 1.0f; }
  bool slotsShown() const {
    for (SceneObject* slot : slots)
      if (!slot->activeSelf()) return false;
    return true;
  }
};

// A letter the quiz can ask for, other than this one.
Key otherLetter(const std::string& name) { return keyOf(name == "a" ? "d" : "a"); }

// A seed whose next sequence starts with two equal keys (or two different ones).
template <class Scene>
void seedFirstTwo(Scene& s, bool same) {
  for (std::uint64_t seed = 1;; ++seed) {
    s.t->random().seed(seed);
    auto draw = s.nextDraw();
    if ((draw[0] == draw[1]) == same) return;
  }
}

using Lines = std::vector<std::string>;

template <class T>
class KeyQuiz : public testing::Test {};
using Controllers = testing::Types<PlayerControllerDepricated, PlayerControllerTest>;
TYPED_TEST_SUITE(KeyQuiz, Controllers);

TYPED_TEST(KeyQuiz, EnteringAZoneShowsTheDrawnKeysPictures) {
  QuizScene<TypeParam> s;
  EXPECT_FALSE(s.slots[0]->activeSelf());
  EXPECT_FALSE(s.slots[4]->activeSelf());
  auto draw = s.nextDraw();
  EXPECT_EQ(s.enter(), (Lines{"IM HERE"}));
  EXPECT_EQ(s.quiz->drawnKeys(), draw);
  EXPECT_TRUE(s.slotsShown());
  Lines expected;
  for (const std::string& key : draw) expected.push_back("key_" + key);
  EXPECT_EQ(s.slotPictures(), expected);

  // A further entry replaces the sequence and the pictures.
  s.leave();
  auto next = s.nextDraw();
  s.enter();
  EXPECT_EQ(s.quiz->drawnKeys(), next);
  EXPECT_EQ(s.slotPictures()[0], "key_" + next[0]);
}

TYPED_TEST(KeyQuiz, OtherZonesAreIgnored) {
  QuizScene<TypeParam> s("Enemy");
  EXPECT_TRUE(s.enter(Key::A).empty());
  EXPECT_FALSE(s.slots[0]->activeSelf());
  EXPECT_TRUE(s.quiz->drawnKeys().empty());
  EXPECT_FALSE(s.quiz->isQuizzing());
}

TYPED_TEST(KeyQuiz, FirstKeyIsCheckedInTheEnteringFrame) {
  enum class Press { First, Other, FlightKey, None };
  struct Case {
    const char* name;
    bool firstTwoSame;
    Press press;
    Lines lines;
  };
  const Case cases[] = {
      {"first key, second differs", false, Press::First, {"IM HERE", "hit key", "hit wrong key"}},
      {"first key, second the same", true, Press::First, {"IM HERE", "hit key"}},
      {"another of the letters", false, Press::Other, {"IM HERE", "hit wrong key"}},
      // At the entry the rule judges any key at all.
      {"a key no sequence holds", false, Press::FlightKey, {"IM HERE", "hit wrong key"}},
      {"no key", false, Press::None, {"IM HERE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuizScene<TypeParam> s;
    seedFirstTwo(s, c.firstTwoSame);
    auto draw = s.nextDraw();
    Key key = c.press == Press::First       ? keyOf(draw[0])
              : c.press == Press::Other     ? otherLetter(draw[0])
              : c.press == Press::FlightKey ? Key::LeftShift
                                            : Key::None;
    EXPECT_EQ(s.enter(key), c.lines);
  }
}

TYPED_TEST(KeyQuiz, TypingTheFiveKeysOneAFrameCompletesTheQuiz) {
  QuizScene<TypeParam> s;
  auto draw = s.nextDraw();
  s.enter();
  EXPECT_TRUE(s.quiz->isQuizzing());
  // A frame without a key is a check that changes nothing; the step-through says it is running
  // at its first check only.
  EXPECT_EQ(s.frameWith(), (Lines{"Inside quizTime"}));
  EXPECT_TRUE(s.frameWith().empty());
  ASSERT_FALSE(s.done->activeSelf());
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.frameWith(keyOf(draw[i])), (Lines{"hit key"}));
    // The slots typed so far light up.
    EXPECT_TRUE(s.lit(i));
    if (i < 4) {
      EXPECT_FALSE(s.lit(i + 1));
    }
  }
  EXPECT_FALSE(s.quiz->isQuizzing());
  EXPECT_TRUE(s.done->activeSelf()) << "the player sees the quiz is done";
  EXPECT_TRUE(s.frameWith(keyOf(draw[0])).empty());
  EXPECT_TRUE(s.slotsShown()) << "the pictures stay up";

  // The next zone takes the sign down and starts afresh.
  s.leave();
  s.enter();
  EXPECT_FALSE(s.done->activeSelf());
  EXPECT_FALSE(s.lit(0));
}

TYPED_TEST(KeyQuiz, AWrongKeySendsTheQuizBackToTheFirstKey) {
  QuizScene<TypeParam> s;
  auto draw = s.nextDraw();
  // The first key pressed while entering counts, whatever that frame's check said of the second.
  s.enter(keyOf(draw[0]));
  EXPECT_EQ(s.frameWith(keyOf(draw[1])), (Lines{"Inside quizTime", "hit key"}));
  EXPECT_EQ(s.frameWith(keyOf(draw[2])), (Lines{"hit key"}));
  // The flight keys (W, A and D among them, letters of the quiz that fly the craft) and other
  // keys no sequence holds are no wrong answers.
  for (Key flying : {Key::LeftShift, Key::F, Key::Left, Key::Space, Key::Z, Key::W, Key::A, Key::D})
    if (flying != keyOf(draw[3])) EXPECT_TRUE(s.frameWith(flying).empty()) << keyName(flying);
  EXPECT_EQ(s.frameWith(keyOf(draw[3])), (Lines{"hit key"}));
  // One of the other letters, out of turn, is.
  const Key wrong = draw[4] == "j" ? Key::K : Key::J;
  EXPECT_EQ(s.frameWith(wrong), (Lines{"hit wrong key"}));
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.frameWith(keyOf(draw[i])), (Lines{"hit key"}));
  }
  EXPECT_FALSE(s.quiz->isQuizzing());
}

TYPED_TEST(KeyQuiz, ANewEntryRestartsTheQuizWithOneCheckAFrame) {
  QuizScene<TypeParam> s;
  auto first = s.nextDraw();
  s.enter();
  s.frameWith(keyOf(first[0]));
  s.leave();
  auto second = s.nextDraw();
  s.enter();
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.frameWith(keyOf(second[i])),
              i == 0 ? (Lines{"Inside quizTime", "hit key"}) : (Lines{"hit key"}));
  }
  EXPECT_FALSE(s.quiz->isQuizzing());
}

TYPED_TEST(KeyQuiz, EveryKeyIsDrawnAboutEquallyOften) {
  QuizScene<TypeParam> s;
  std::map<std::string, int> shown;
  for (int round = 0; round < 1000; ++round) {
    s.quiz->randomKeyString();
    for (const std::string& picture : s.slotPictures()) ++shown[picture];
  }
  ASSERT_EQ(shown.size(), 10u);
  for (auto& [picture, count] : shown) EXPECT_NEAR(count, 500, 100) << picture;
}

}  // namespace
