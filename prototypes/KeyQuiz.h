#pragma once
// The prototype quiz: entering an action zone draws five letter keys, shows their pictures and
// asks the player to type them in order, one key a frame.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/World.h"

class KeySequenceQuiz : public Behaviour {
 public:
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
  const std::string& pictureOf(const std::string& keyName) const;

  std::vector<std::string> keys;
  std::vector<std::string> finalKeys;
  bool quizzing = false;
  // The position in finalKeys of the key the player should press next.
  int expected_ = 0;
  // Each new sequence starts a new round; an older round's step-through stops.
  std::uint64_t round_ = 0;
};

class PlayerControllerDepricated : public KeySequenceQuiz {};

class PlayerControllerTest : public KeySequenceQuiz {};
