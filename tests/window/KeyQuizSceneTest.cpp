// The key quiz in the Prototype scene, its keys fed as the window feeds them: letters read by
// what their keys show, flight keys that are letters of the quiz too, and the entry's check.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/desktop/SdlInput.h"
#include "app/frontend/InputEvents.h"
#include "app/render/CanvasPainter.h"
#include "names/GameNames.h"
#include "prototypes/KeyQuiz.h"
#include "window/HeadlessMenuRun.h"

namespace {

struct QuizRun {
  HeadlessMenuRun run{scene_names::Prototype};
  World& world = run.world;
  SdlInput sdl;
  InputFeed feed;
  KeySequenceQuiz* quiz = nullptr;

  QuizRun() {
    for (SceneObject* object : world.objects())
      if (auto found = object->getComponent<KeySequenceQuiz>()) quiz = found.get();
    world.log().setCapture(true);
    run.settle(2);
  }

  // A key as SDL reports it on the player's layout: what it shows, and where it sits.
  void key(SDL_Keycode shows, SDL_Scancode sits, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = shows;
    event.key.keysym.scancode = sits;
    for (const InputEvent& input : sdl.translate(event, {1280.0f, 720.0f}))
      feed.handle(input, world, CanvasMapping());
  }
  // The lines one frame with this key pressed in it writes.
  std::vector<std::string> frameWith(SDL_Keycode shows, SDL_Scancode sits) {
    world.log().clear();
    key(shows, sits, true);
    run.session.frame(1.0f / 60.0f);
    key(shows, sits, false);
    return world.log().lines();
  }
  // A zone is entered in a frame in which this key went down.
  std::vector<std::string> enterWith(SDL_Keycode shows, SDL_Scancode sits) {
    key(shows, sits, true);
    run.session.frame(1.0f / 60.0f);
    world.log().clear();
    quiz->randomKeyString();
    key(shows, sits, false);
    return world.log().lines();
  }
};

using Lines = std::vector<std::string>;

std::string lastOf(const Lines& lines) { return lines.empty() ? "(nothing)" : lines.back(); }

// Where a quiz letter sits on an AZERTY keyboard: A where Q is, W where Z is, the others as on QWERTY.
SDL_Scancode azertyPlace(char letter) {
  if (letter == 'a') return SDL_SCANCODE_Q;
  if (letter == 'w') return SDL_SCANCODE_Z;
  return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a'));
}

SDL_Scancode qwertyPlace(char letter) { return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a')); }

}  // namespace

// On AZERTY the pictured letters are typed by their labels, A and W included, which sit where
// Q and Z do; D, a flight key there too, still counts as the letter asked for.
TEST(KeyQuizScene, LettersAreReadByWhatTheirKeysShow) {
  QuizRun q;
  ASSERT_TRUE(q.quiz);
  // A sequence with the letters that move on AZERTY, as a zone would draw it.
  for (std::uint64_t seed = 1;; ++seed) {
    q.world.random().seed(seed);
    q.quiz->randomKeyString();
    const auto& keys = q.quiz->drawnKeys();
    if (std::count(keys.begin(), keys.end(), "a") && std::count(keys.begin(), keys.end(), "w")) break;
  }
  const std::vector<std::string> drawn = q.quiz->drawnKeys();
  for (const std::string& letter : drawn)
    EXPECT_EQ(lastOf(q.frameWith(SDLK_a + (letter[0] - 'a'), azertyPlace(letter[0]))), "hit key") << letter;
  EXPECT_FALSE(q.quiz->isQuizzing()) << "all five typed";
}

// W, A and D fly the craft in the Prototype and are letters of the quiz: flying out of turn
// does not send the quiz back to its first key.
TEST(KeyQuizScene, FlyingWithLettersOfTheQuizIsNoWrongAnswer) {
  QuizRun q;
  for (std::uint64_t seed = 1;; ++seed) {
    q.world.random().seed(seed);
    q.quiz->randomKeyString();
    const auto& keys = q.quiz->drawnKeys();
    if (std::none_of(keys.begin(), keys.begin() + 2,
                     [](const std::string& k) { return k == "w" || k == "a" || k == "d"; }))
      break;
  }
  const std::vector<std::string> drawn = q.quiz->drawnKeys();
  EXPECT_EQ(lastOf(q.frameWith(SDLK_a + (drawn[0][0] - 'a'), qwertyPlace(drawn[0][0]))), "hit key");
  for (char flying : {'w', 'a', 'd'})
    EXPECT_EQ(q.frameWith(SDLK_a + (flying - 'a'), qwertyPlace(flying)), Lines{}) << flying;
  EXPECT_EQ(q.frameWith(SDLK_a + (drawn[1][0] - 'a'), qwertyPlace(drawn[1][0])), Lines{"hit key"})
      << "the quiz went on from the second key";
  const char wrong = drawn[2] == "j" ? 'k' : 'j';
  EXPECT_EQ(q.frameWith(SDLK_a + (wrong - 'a'), qwertyPlace(wrong)), Lines{"hit wrong key"});
}

// Entering a zone while any key goes down, one of no sequence included, is a wrong key.
TEST(KeyQuizScene, TheEntrysCheckJudgesAnyKey) {
  QuizRun q;
  EXPECT_EQ(q.enterWith(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT), (Lines{"IM HERE", "hit wrong key"}));
  EXPECT_EQ(q.enterWith(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), (Lines{"IM HERE"})) << "no key";
}
