#pragma once
// Captions for the sounds a player must not miss: a plane firing close by, the collision warning
// and the low-health alarm, written near the edge of the screen the sound comes from, for players
// who play without sound or cannot hear it. Worked out from the sources the mixer is given.

#include <string>
#include <vector>

#include "app/frontend/AudioMixer.h"

struct SoundCaption {
  std::string text;
  glm::vec2 side{0.0f, 1.0f};  // toward the sound on the screen: x right, y up, unit length
  double shownUntil = 0.0;
};

// Where the sound is heard from, for the captions: the listener's own axes and the player's
// craft (the player's own shots need no caption).
struct CaptionView {
  Listener listener;
  glm::vec3 up{0.0f, 1.0f, 0.0f};
  bool hasCraft = false;
  glm::vec3 craft{0.0f};
};

class SoundCaptions {
 public:
  static constexpr double kShownSeconds = 2.0;
  static constexpr float kNearby = 45.0f;  // a plane firing farther off is no threat yet

  // The caption a clip gets, or empty for clips that get none.
  static std::string captionFor(const std::string& clip);

  // Notes the captioned sources that began since the last call (a new play count) and the loops
  // that play on; drops captions whose time is up.
  void update(const std::vector<SourceState>& sources, const CaptionView& view, double now);
  const std::vector<SoundCaption>& shown() const { return shown_; }

 private:
  struct Heard {
    std::uint64_t key;
    unsigned playCount;
  };
  std::vector<Heard> heard_;
  std::vector<SoundCaption> shown_;
};

// The view of the world's main camera and craft.
CaptionView captionView(const World& world);
