#pragma once
// The prototype quiz: entering an action zone draws five letter keys, shows their pictures and
// asks the player to type them in order, one key a frame.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/World.h"

class KeySequenceQuiz : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  static constexpr int kSequenceLength = 5;

  Ref<Image> firstSlot;
  Ref<Image> secondSlot;
  Ref<Image> thirdSlot;
  Ref<Image> fourthSlot;
  Ref<Image> fifthSlot;
  // Texture names of the key pictures.
  std::string aKey;
  std::string dKey;
  std::string eKey;
  std::string iKey;
  std::string jKey;
  std::string kKey;
  std::string lKey;
  std::string oKey;
  std::string uKey;
  std::string wKey;
  // Shown once the whole sequence has been typed; hidden again by the next zone.
  Ref<SceneObject> doneSign;

  void onCreate() override;
  void onStart() override;
  void onTriggerEnter(Collider& other) override;

  // Draws and shows a new sequence, checks its first key this frame, then quizzes the rest.
  void randomKeyString();

  const std::vector<std::string>& drawnKeys() const { return finalKeys; }
  bool isQuizzing() const { return quizzing; }

 private:
  // Steps through the sequence, one check a frame, until its last key has been typed.
  Sequence quizTime();
  // One check of the keyboard against the key at the expected position; returns the new position.
  int checkKeys(int expected);
  bool wentDown(const std::string& keyName) const;
  // One of the letters a sequence is drawn from was typed: only these count as answers in the
  // step-through, so the other flight keys (Shift, the arrows) never disturb the quiz.
  bool answerWentDown() const;
  // A key the craft flies by (steering, speed, boost) went down, wherever the player put it.
  bool flightKeyWentDown() const;
  // The slots of the keys typed so far light up.
  void showProgress(int typed);
  void finish();
  const std::string& pictureOf(const std::string& keyName) const;

  std::vector<std::string> keys;
  std::vector<std::string> finalKeys;
  bool quizzing = false;
  // The position in finalKeys of the key the player should press next.
  int expected_ = 0;
  // The step-through says it is running once per entry, not every frame.
  bool saidInside_ = false;
  // Each new sequence starts a new round; an older round's step-through stops.
  std::uint64_t round_ = 0;
};

class PlayerControllerDepricated : public KeySequenceQuiz {};

class PlayerControllerTest : public KeySequenceQuiz {};
