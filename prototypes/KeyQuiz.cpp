#include "prototypes/KeyQuiz.h"

#include "engine/Fields.h"
#include "names/Actions.h"
#include "names/GameNames.h"

namespace {
constexpr Colour kWaiting{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Colour kTyped{0.45f, 1.0f, 0.5f, 1.0f};
}  // namespace

void KeySequenceQuiz::onCreate() { keys = {"a", "d", "e", "i", "j", "k", "l", "o", "u", "w"}; }

void KeySequenceQuiz::onStart() {
  firstSlot->object().setActive(false);
  secondSlot->object().setActive(false);
  thirdSlot->object().setActive(false);
  fourthSlot->object().setActive(false);
  fifthSlot->object().setActive(false);
  quizzing = false;
  finalKeys = {};
  if (doneSign) doneSign->setActive(false);
}

void KeySequenceQuiz::onTriggerEnter(Collider& other) {
  if (other.object().compareTag(tags::ActionZone)) randomKeyString();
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

  if (doneSign) doneSign->setActive(false);

  world().log().write("IM HERE");
  // The first check belongs to the frame the zone was entered in.
  expected_ = 0;
  if (wentDown(finalKeys[0])) {
    world().log().write("hit key");
    expected_ = 1;
  }
  // Any key at all is judged here, flight keys too; this check compares the same press with the
  // next key, so a right first key may also be called wrong here; the quiz still goes on from the
  // second key.
  if (world().input().anyKeyDown() && !wentDown(finalKeys[static_cast<std::size_t>(expected_)]))
    world().log().write("hit wrong key");
  showProgress(expected_);

  quizzing = true;
  saidInside_ = false;
  ++round_;
  startSequence(quizTime());
}

Sequence KeySequenceQuiz::quizTime() {
  const std::uint64_t round = round_;
  while (quizzing && round == round_) {
    co_await nextFrame();
    if (!quizzing || round != round_) break;
    expected_ = checkKeys(expected_);
    showProgress(expected_);
    if (expected_ == kSequenceLength) finish();
  }
}

void KeySequenceQuiz::finish() {
  quizzing = false;
  if (doneSign) doneSign->setActive(true);
}

void KeySequenceQuiz::showProgress(int typed) {
  Image* slots[] = {&*firstSlot, &*secondSlot, &*thirdSlot, &*fourthSlot, &*fifthSlot};
  for (int i = 0; i < kSequenceLength; ++i) slots[i]->colour = i < typed ? kTyped : kWaiting;
}

int KeySequenceQuiz::checkKeys(int expected) {
  if (!saidInside_) {
    world().log().write("Inside quizTime");
    saidInside_ = true;
  }
  // A press is judged against the key it was meant for only: a right key moves on, any other
  // letter of the quiz starts the sequence over, unless it is flying the craft (W, A and D are
  // letters of the quiz and flight keys too): a flight key counts when it is the letter asked
  // for and is never a wrong answer.
  if (wentDown(finalKeys[static_cast<std::size_t>(expected)])) {
    world().log().write("hit key");
    return expected + 1;
  }
  if (answerWentDown() && !flightKeyWentDown()) {
    world().log().write("hit wrong key");
    return 0;
  }
  return expected;
}

// By the letter printed on the key, as the picture shows it (on AZERTY the key labelled A is
// where Q sits).
bool KeySequenceQuiz::wentDown(const std::string& keyName) const {
  auto key = keyFromName(keyName);
  return key && world().input().typedDown(*key);
}

bool KeySequenceQuiz::flightKeyWentDown() const {
  for (Control flies : {Control::SteerLeft, Control::SteerRight, Control::Speed, Control::Boost})
    if (world().input().getKeyDown(controlInfo(flies).key)) return true;
  return false;
}

bool KeySequenceQuiz::answerWentDown() const {
  for (const std::string& name : keys)
    if (wentDown(name)) return true;
  return false;
}

const std::string& KeySequenceQuiz::pictureOf(const std::string& keyName) const {
  const std::string* pictures[] = {&aKey, &dKey, &eKey, &iKey, &jKey, &kKey, &lKey, &oKey, &uKey, &wKey};
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == keyName) return *pictures[i];
  return aKey;
}

void KeySequenceQuiz::sceneFields(FieldTable& fields) {
  fields.required("firstSlot", firstSlot)
      .required("secondSlot", secondSlot)
      .required("thirdSlot", thirdSlot)
      .required("fourthSlot", fourthSlot)
      .required("fifthSlot", fifthSlot)
      .required("doneSign", doneSign);
}
