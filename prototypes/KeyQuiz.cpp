#include "prototypes/KeyQuiz.h"

void KeySequenceQuiz::onCreate() { keys = {"a", "d", "e", "i", "j", "k", "l", "o", "u", "w"}; }

void KeySequenceQuiz::onStart() {
  firstSlot->object().setActive(false);
  secondSlot->object().setActive(false);
  thirdSlot->object().setActive(false);
  fourthSlot->object().setActive(false);
  fifthSlot->object().setActive(false);
  quizzing = false;
  finalKeys = {};
}

void KeySequenceQuiz::onTriggerEnter(Collider& other) {
  if (other.object().compareTag("ActionZone")) randomKeyString();
}

void KeySequenceQuiz::randomKeyString() {
  finalKeys.clear();
  // Independent draws: a key may come up more than once.
  for (int i = 0; i < kSequenceLength; ++i)
    finalKeys.push_back(keys[static_cast<std::size_t>(world().random().rangeInt(0, 10))]);

  firstSlot->texture = pictureOf(finalKeys[0]);
  secondSlot->texture = pictureOf(finalKeys[1]);
  thirdSlot->texture = pictureOf(finalKeys[2]);
  fourthSlot->texture = pictureOf(finalKeys[3]);
  fifthSlot->texture = pictureOf(finalKeys[4]);
  firstSlot->object().setActive(true);
  secondSlot->object().setActive(true);
  thirdSlot->object().setActive(true);
  fourthSlot->object().setActive(true);
  fifthSlot->object().setActive(true);

  world().log().write("IM HERE");
  // The first check belongs to the frame the zone was entered in.
  expected_ = 0;
  if (wentDown(finalKeys[0])) {
    world().log().write("hit key");
    expected_ = 1;
  }
  // This check compares the same press with the next key too, so a right first key may also be
  // called wrong here; the quiz still goes on from the second key.
  if (world().input().anyKeyDown() && !wentDown(finalKeys[static_cast<std::size_t>(expected_)]))
    world().log().write("hit wrong key");

  quizzing = true;
  ++round_;
  startSequence(quizTime());
}

Sequence KeySequenceQuiz::quizTime() {
  const std::uint64_t round = round_;
  while (quizzing && round == round_) {
    co_await nextFrame();
    if (!quizzing || round != round_) break;
    expected_ = checkKeys(expected_);
    if (expected_ == kSequenceLength) quizzing = false;
  }
}

int KeySequenceQuiz::checkKeys(int expected) {
  world().log().write("Inside quizTime");
  // A press is judged against the key it was meant for only: a right key moves on, any other
  // key starts the sequence over.
  if (wentDown(finalKeys[static_cast<std::size_t>(expected)])) {
    world().log().write("hit key");
    return expected + 1;
  }
  if (world().input().anyKeyDown()) {
    world().log().write("hit wrong key");
    return 0;
  }
  return expected;
}

bool KeySequenceQuiz::wentDown(const std::string& keyName) const {
  auto key = keyFromName(keyName);
  return key && world().input().getKeyDown(*key);
}

const std::string& KeySequenceQuiz::pictureOf(const std::string& keyName) const {
  const std::string* pictures[] = {&aKey, &dKey, &eKey, &iKey, &jKey, &kKey, &lKey, &oKey, &uKey, &wKey};
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == keyName) return *pictures[i];
  return aKey;
}
