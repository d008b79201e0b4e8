#pragma once
// The level select's picture of each mode, taken from the game itself: the mode's own scene run
// for a few seconds by the pilot in a world of its own, then drawn once through the game's
// renderer into a picture the canvas shows on the mode's card.

#include <map>
#include <memory>
#include <string>

#include "app/core/Options.h"
#include "app/render/Textures.h"

class ModePictures {
 public:
  static constexpr int kWidth = 532, kHeight = 230;
  // Played long enough for what the mode is about to be in view: the planes of combat's first
  // wave, the race's first gates.
  static constexpr float kCombatSeconds = 26.0f, kRaceSeconds = 7.0f;

  explicit ModePictures(BuildKind build) : build_(build) {}
  // "picture_1" and "picture_2": the scenes of build index 1 and 2. Needs the GL context; an
  // empty picture when the scene cannot be run or drawn.
  TextureImage take(int sceneIndex) const;
  static int sceneOf(const std::string& textureName);  // 0: not a mode's picture

 private:
  BuildKind build_;
};
